#pragma once
// Page header and footer texts: "left|centre|right". A carriage return
// starts a new line inside a part (a line feed after it belongs to the same
// break; a line feed alone breaks too); "%d" stands for the page number.
// Parts that are left out are empty; a "|" beyond the second stays in the
// right part as text.
#include <QString>
#include <QStringList>
#include <array>

namespace printdoc {

struct HeaderFooterParts {
    // Lines of the left, centre and right part; an empty part has no lines.
    std::array<QStringList, 3> parts;
    bool isEmpty() const;
    int lineCount() const;  // lines of the tallest part
};

class HeaderFooter {
public:
    static HeaderFooterParts parse(const QString &text, int pageNumber);
};

}  // namespace printdoc
