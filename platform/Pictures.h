#pragma once

#include <QIcon>
#include <QPixmap>

namespace velmora {

// The program's 32 x 32, 16-colour window icon, drawn in code so that no image file is needed.
QPixmap iconPicture();
QIcon appIcon();
// The splash's 16 x 16, 16-colour logo picture.
QPixmap logoPicture();

} // namespace velmora
