#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace velmora {

// The program's 32 x 32, 16-colour window icon, drawn in code so that no image file is needed.
QPixmap iconPicture();
// The same picture at any size, without a running application (the build draws the
// installed icon with it).
QImage iconImage(int side);
QIcon appIcon();
// The splash's 16 x 16, 16-colour logo picture.
QPixmap logoPicture();

} // namespace velmora
