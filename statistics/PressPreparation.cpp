// What the statistics window's first press meets for the first time, made ready in idle time.
#include "controls/FittingTextBox.h"
#include "forms/IdleWork.h"
#include "forms/Twips.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <tuple>

namespace velmora {

void VelmoraForm::PrepareFirstPress() {
    if (namesShown_ || !isLoaded())
        return;
    // The gatherers' fields, put back after the rehearsal: a press that finds its disk queries
    // failing shows the amounts of the last answer it showed, not of one nobody saw.
    namespace M = VelmoraModule;
    auto fields = std::tie(M::SectorsPerCluster, M::BytesPerSector, M::NumberOfFreeClusters,
                           M::TotalNumberOfClusters, M::FreeBytesAvailableToCaller,
                           M::TotalNumberOfBytes, M::TotalNumberOfFreeBytes, M::DiskReadInBytes,
                           M::SysInfo, SysColorValue, FunctionKeyCount);
    const auto kept = std::apply([](const auto&... field) { return std::tuple(field...); }, fields);
    rehearsing_ = true;
    for (FittingTextBox* box : boxes)
        box->setRehearsing(true);
    for (const auto gatherer :
         {&VelmoraForm::UserName, &VelmoraForm::SystemInformation, &VelmoraForm::VersionInformation,
          &VelmoraForm::KeyboardType, &VelmoraForm::SystemColors}) {
        try {
            (this->*gatherer)();
        } catch (...) {
            // Rehearsed only: the press meets what failed here and reports it.
        }
    }
    FittingTextBox::endRehearsal(QList<FittingTextBox*>(boxes.begin(), boxes.end()));
    rehearsing_ = false;
    fields = kept;
}

void VelmoraForm::PrepareWindow() {
    // On a parent of the window's font, at the window's sizes, as the window lays them out.
    QWidget client;
    client.setFixedSize(twips::size(design::ClientWidth, design::ClientHeight));
    QList<FittingLabel*> labels;
    for (const design::Field& field : design::Fields) {
        FittingLabel* label = Caption(field, &client);
        const auto& [left, top, width, height] = field.label.place;
        twips::place(label, left, top, width, height);
        label->setCaption(QString::fromLatin1(field.caption));
        labels.append(label);
    }
    FittingLabel::shareSize(labels);
    // Each drawn once where no one sees it, so that its size is set up and its glyphs drawn.
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    for (const FittingLabel* label : labels) {
        painter.setFont(label->font());
        painter.drawText(QPointF(0, 0), label->text());
    }
    // The boxes' fonts, which the empty boxes set up as they are first drawn.
    for (const design::Field& field : design::Fields)
        QFontMetricsF(BoxFont(field.points), &client).height();
}

void VelmoraForm::afterFirstPaint() {
    // In the time the user takes to reach for the button; a window of this load only.
    IdleWork::addWhenActive(window(), [this] { PrepareFirstPress(); });
}

} // namespace velmora
