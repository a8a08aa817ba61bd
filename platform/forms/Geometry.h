#pragma once
// Twips geometry of any widget. What a form or control sets in twips reads back
// exactly, while the widget itself is placed in whole pixels; once the widget
// has been moved or resized by other means (a layout, the user), the twips
// follow its pixels again.
#include <QWidget>
#include <cstdint>
#include <optional>

namespace forms {

int32_t twipsLeft(const QWidget *w);
int32_t twipsTop(const QWidget *w);
int32_t twipsWidth(const QWidget *w);
int32_t twipsHeight(const QWidget *w);

void setTwipsGeometry(QWidget *w, int32_t left, int32_t top, int32_t width, int32_t height);
void setTwipsLeft(QWidget *w, int32_t v);
void setTwipsTop(QWidget *w, int32_t v);
void setTwipsWidth(QWidget *w, int32_t v);
void setTwipsHeight(QWidget *w, int32_t v);
// The language's Move: omitted values keep what they were. Width and height
// must not be negative (raises 380).
void moveTwips(QWidget *w, int32_t left, std::optional<int32_t> top = {}, std::optional<int32_t> width = {},
               std::optional<int32_t> height = {});

// Run-time error for a property value out of range.
constexpr int kInvalidPropertyValue = 380;

}  // namespace forms
