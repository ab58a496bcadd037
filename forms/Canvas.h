#pragma once

#include <QList>
#include <QWidget>
#include <utility>

namespace velmora {

// What a window scrolls: at least its designed client area, which stands centred on it, with
// lines 3 pixels thick crossing it from side to side, each centred on its designed height in
// twips from the client area's top. It takes the client area and the lines as its children.
class Canvas : public QWidget {
public:
    Canvas(QWidget* client, QList<std::pair<QWidget*, int>> lines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* client_;
    QList<std::pair<QWidget*, int>> lines_;
};

} // namespace velmora
