#include "statistics/VelmoraForm.h"

#include "controls/CommandButton.h"
#include "controls/FittingLabel.h"
#include "controls/FittingTextBox.h"
#include "controls/Separator.h"
#include "forms/Accessible.h"
#include "forms/Canvas.h"
#include "forms/FocusFollower.h"
#include "forms/FrameCentring.h"
#include "forms/Pictures.h"
#include "forms/RunTime.h"
#include "forms/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace velmora {

FittingLabel* VelmoraForm::Caption(const design::Field&, QWidget* client) {
    auto* label = new FittingLabel(client->font(), FittingLabel::Sizing::Fixed, client);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* VelmoraForm::createWindow() {
    // Sizable, with the minimize and close buttons but no maximize button.
    auto* window =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowCloseButtonHint);
    window->setWindowTitle(RunTime::title());
    window->setWindowIcon(appIcon());

    // The controls lie on a client area of the designed size, which scrolls when the window
    // is smaller; with room it stands centred in the window.
    scroller = new QScrollArea(window);
    scroller->setObjectName(QStringLiteral("scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window keeps its own sizes; the scroll area only fills it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(scroller);
    client = new QWidget;
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twips::size(design::ClientWidth, design::ClientHeight));

    std::vector<std::pair<int, QWidget*>> tabOrder;
    const auto place = [&](QWidget* control, const design::Control& designed) {
        control->setObjectName(QString::fromLatin1(designed.name));
        const auto& [left, top, width, height] = designed.place;
        twips::place(control, left, top, width, height);
        tabOrder.emplace_back(designed.tab, control);
    };
    // Each field as the design has it: the caption's label, and beside it the box its
    // gatherer fills.
    for (std::size_t i = 0; i < design::FieldCount; ++i) {
        const design::Field& field = design::Fields[i];
        FittingLabel* label = Caption(field, client);
        place(label, field.label);
        label->setCaption(QString::fromLatin1(field.caption));
        labels[i] = label;

        auto* box = new FittingTextBox(BoxFont(field.points), client);
        box->setReadOnly(true);
        box->setEnabled(false);
        box->setFocusPolicy(Qt::NoFocus);
        place(box, field.box);
        boxes[i] = box;
    }

    showcommand = new CommandButton(QString::fromLatin1(design::showcommandCaption), client);
    place(showcommand, design::showcommand);
    QObject::connect(showcommand, &QPushButton::clicked, this,
                     RunTime::handler(this, &VelmoraForm::showcommand_Click));

    // The lines run across the whole window.
    Line1 = new Separator(client);
    Line3 = new Separator(client);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line3->setObjectName(QStringLiteral("Line3"));

    // Each field is named by the caption beside it, for a screen reader and as the label's
    // buddy.
    for (std::size_t i = 0; i < design::FieldCount; ++i) {
        labels[i]->setBuddy(boxes[i]);
        describe(labels[i], QStringLiteral("Names the field beside it."));
        describe(boxes[i], QStringLiteral("Read-only. Filled when the button below is pressed."),
                 QString::fromLatin1(design::Fields[i].caption));
    }
    describe(window, QStringLiteral("How this machine is configured."));
    describe(scroller,
             QStringLiteral("The readings and the button; scrolls when the screen is "
                            "smaller than the window's design."),
             QStringLiteral("Readings"));
    describe(client, QStringLiteral("The fields and the button."), QStringLiteral("Fields"));
    describe(showcommand, QStringLiteral("Fills the fields with this machine's readings; the first "
                                         "press also shows the computer name and the system "
                                         "folder."));
    describe(Line1, QStringLiteral("Separates the drive from the display readings."),
             QStringLiteral("Separator"));
    describe(Line3, QStringLiteral("Separates the readings from the button."),
             QStringLiteral("Separator"));

    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Qt links only focusable widgets into the focus chain; the controls that never take the
    // focus are made focusable while the chain is laid in the designed order.
    std::vector<Qt::FocusPolicy> policies;
    for (const auto& [tab, control] : tabOrder) {
        policies.push_back(control->focusPolicy());
        control->setFocusPolicy(Qt::TabFocus);
    }
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    for (std::size_t i = 0; i < tabOrder.size(); ++i)
        tabOrder[i].second->setFocusPolicy(policies[i]);

    // One size for all the captions: the largest at which every one of them fits whole.
    FittingLabel::shareSize(QList<FittingLabel*>(labels.begin(), labels.end()));
    // And one for the readings, the largest at which the short ones fit their boxes.
    FittingTextBox::shareSize(QList<FittingTextBox*>(boxes.begin(), boxes.end()));

    canvas = new Canvas(client, {{Line1, design::Line1Y}, {Line3, design::Line3Y}});
    canvas->setObjectName(QStringLiteral("canvas"));
    scroller->setWidget(canvas);
    // The view follows the focus, so that the control that takes the keys is always in sight.
    new FocusFollower(scroller, canvas);

    // Copying puts the readings where a report can take them; the boxes never take the focus,
    // so the window does the copying, for Ctrl+C and from its background's context menu.
    copyReadings = new QAction(QStringLiteral("Copy Readings"), window);
    // Nothing to copy before the first press.
    copyReadings->setEnabled(false);
    copyReadings->setShortcut(QKeySequence::Copy);
    copyReadings->setShortcutContext(Qt::WindowShortcut);
    window->addAction(copyReadings);
    QObject::connect(copyReadings, &QAction::triggered, this,
                     RunTime::handler(this, &VelmoraForm::CopyReadings));
    readingsMenu = new QMenu(window);
    readingsMenu->addAction(copyReadings);
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        window, &QWidget::customContextMenuRequested, readingsMenu,
        [this, window](const QPoint& at) { readingsMenu->popup(window->mapToGlobal(at)); });

    // The restored client area, centred, by the frame once it is known; the window itself
    // opens maximized.
    window->resize(twips::size(design::RestoredWidth, design::RestoredHeight));
    twips::centre(window);
    new FrameCentring(window);
    window->setWindowState(Qt::WindowMaximized);
    return window;
}

QFont VelmoraForm::BoxFont(double points) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

void VelmoraForm::Form_Load() {
    // The designed caption carries an access key; the command compares the caption without it.
    showcommand->setText(QStringLiteral("Show Statistics"));
    // The one control that takes the focus has it when the window opens.
    showcommand->setFocus(Qt::OtherFocusReason);
}

void VelmoraForm::showcommand_Click() {
    if (showcommand->text() == QLatin1String("Show Statistics")) {
        gather(Press::First);
        showcommand->setText(QStringLiteral("Refresh"));
    } else if (showcommand->text() == QLatin1String("Refresh")) {
        gather(Press::Later);
    }
}

void VelmoraForm::gather(Press press) {
    if (press == Press::First) {
        NameOfComputer();
        SystemDirectory();
        // From here on there is something to copy: the two names shown, and the readings.
        namesShown_ = true;
        if (isLoaded())
            copyReadings->setEnabled(true);
    }
    UserName();
    SystemInformation();
    VersionInformation();
    KeyboardType();
    SystemColors();
}

void VelmoraForm::write(design::BoxName box, const QString& text, QJsonValue value) {
    if (!rehearsing_)
        readings_[box.field] = Reading{text, std::move(value)};
    if (isLoaded())
        boxes[box.field]->setFittedText(text);
}

QString VelmoraForm::Readings() const {
    if (!namesShown_)
        return {};
    QString lines;
    for (std::size_t i = 0; i < design::FieldCount; ++i) {
        QString name = QString::fromLatin1(design::Fields[i].caption).trimmed();
        if (name.endsWith(u':'))
            name.chop(1);
        lines += name.trimmed() + QStringLiteral(": ") +
                 (readings_[i] ? readings_[i]->text : QString()) + u'\n';
    }
    // What the first press showed in its boxes.
    lines += QStringLiteral("Computer Name: ") + ComputerNameBuffer.upToNul() + u'\n';
    lines += QStringLiteral("System Folder: ") + SysDirBuffer.upToNul() + u'\n';
    return lines;
}

void VelmoraForm::CopyReadings() {
    if (namesShown_)
        QApplication::clipboard()->setText(Readings());
}

void VelmoraForm::report(const RuntimeError& error) {
    if (!rehearsing_)
        RunTime::reportError(error);
}

void VelmoraForm::Form_Unload() {
    RunTime::End();
}

void VelmoraForm::Form_Terminate() {
    RunTime::End();
}

} // namespace velmora
