#pragma once
// The property dialog's own pictures, drawn here: the toolbar's eight button
// images (32 x 32) with their disabled looks, the drag image of a field row,
// the window icon (16, 32 and 48 pixels) and the banner's 16 x 16 icon.
#include "platform/automation/Picture.h"
#include <array>

namespace lxdom {

struct PropSetButtonPictures {
    // In toolbar order: reread, edit, save, undo, sort, order, field lock, exit.
    std::array<automation::PictureRef, 8> enabled;
    std::array<automation::PictureRef, 8> disabled;
    automation::PictureRef dragCursor;
};

PropSetButtonPictures propSetButtonPictures();
automation::PictureRef propSetWindowIcon();
automation::PictureRef propSetBannerPicture();

}  // namespace lxdom
