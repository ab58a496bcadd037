#pragma once

#include <QGroupBox>

namespace velmora {

// A group box without a caption, outlined by an etched line. Fusion draws a group box's frame
// by stretching a picture over it, and Qt's raster engine fills a picture stretched over more
// than about a hundred rows on threads of its global pool, which it waits for: a splash-sized
// frame then starts seven threads, and where no thread can be started its paint never ends.
class GroupOutline : public QGroupBox {
public:
    explicit GroupOutline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
