#include "notes/frmTip.h"

#include "controls/CaptionLabel.h"
#include "controls/CommandButton.h"
#include "controls/Contrast.h"
#include "forms/Accessible.h"
#include "forms/IdleWork.h"
#include "forms/Pictures.h"
#include "forms/RunTime.h"
#include "forms/Twips.h"
#include "notes/NotesDialog.h"
#include "notes/NotesFile.h"
#include "notes/NotesSetting.h"
#include "statistics/VelmoraForm.h"
#include "system/core/Checked.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <new>

namespace velmora {

namespace {

// The picture box's client area, inside its border: it draws the picture at its natural
// size in the top-left corner and cuts off what its controls hold beyond its edges.
class PictureClient : public QWidget {
public:
    explicit PictureClient(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Drawn at the device pixels of its natural size, so that a scaled screen shows it
        // crisp rather than enlarged.
        if (picture_.isNull() || picture_.devicePixelRatio() != devicePixelRatioF())
            picture_ = iconPicture(devicePixelRatioF());
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

// The picture box, which takes the focus when the dialog opens: the focus shows as its border
// drawn in the highlight colour, made lighter or darker where it would not stand out by 3:1
// from the white panel and from the dialog around it.
class NotePanel : public QFrame {
public:
    explicit NotePanel(QWidget* parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        const QColor around =
            parentWidget() != nullptr
                ? parentWidget()->palette().color(parentWidget()->backgroundRole())
                : palette().color(QPalette::Window);
        const QColor mark = contrast::standingOut(palette().color(QPalette::Highlight),
                                                  {palette().color(QPalette::Window), around}, 3.0);
        const int width = std::max(2, frameWidth());
        painter.fillRect(QRect(0, 0, this->width(), width), mark);
        painter.fillRect(QRect(0, height() - width, this->width(), width), mark);
        painter.fillRect(QRect(0, 0, width, height()), mark);
        painter.fillRect(QRect(this->width() - width, 0, width, height()), mark);
    }
    void focusInEvent(QFocusEvent* event) override {
        QFrame::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QFrame::focusOutEvent(event);
        update();
    }
};

void setColours(QWidget* widget, const QColor& background, const QColor& text = QColor()) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    if (text.isValid())
        palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QFont msSansSerif(bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setBold(bold);
    return font;
}

QPushButton* button(QWidget* parent, const QString& caption, int left, int top) {
    auto* b = new CommandButton(caption, parent);
    // The default button is set by the program alone; focus does not move it.
    b->setAutoDefault(false);
    twips::place(b, left, top, 1215, 375);
    return b;
}

const QColor White(255, 255, 255);
// The text on the white panel, whatever the palette's text colour.
const QColor Black(0, 0, 0);

} // namespace

QWidget* frmTip::createWindow() {
    TipList = NoteList();
    TipIndex = 0;

    auto* window = new NotesDialog;
    window->setWindowTitle(QStringLiteral("Read Me"));
    window->setWindowIcon(appIcon());
    window->resize(twips::size(5415, 4290));

    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), window);
    twips::place(chkLoadTipsAtStartup, 120, 3900, 2055, 315);
    chkLoadTipsAtStartup->setChecked(true);
    // Runs for every change of the value, as the box's Click does; setting the value it
    // already holds is no change.
    QObject::connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this,
                     RunTime::handler(this, &frmTip::chkLoadTipsAtStartup_Click));

    cmdNextTip = button(window, QStringLiteral("&Next Tip"), 4080, 600);
    cmdNextTip->setDefault(true);
    QObject::connect(cmdNextTip, &QPushButton::clicked, this,
                     RunTime::handler(this, &frmTip::cmdNextTip_Click));

    Picture1 = new NotePanel(window);
    Picture1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    setColours(Picture1, White);
    twips::place(Picture1, 120, 120, 3855, 3675);
    auto* client = new PictureClient(Picture1);
    client->setGeometry(Picture1->contentsRect());
    setColours(client, White);

    Label1 = new CaptionLabel(msSansSerif(true), client);
    setColours(Label1, White, QColor(255, 0, 255));
    twips::place(Label1, 540, 180, 2655, 255);
    Label1->setCaption(QStringLiteral("Please note..."));

    lblTipText = new CaptionLabel(msSansSerif(false), client);
    readAsText(lblTipText);
    setColours(lblTipText, White, Black);
    twips::place(lblTipText, 180, 840, 3495, 4395);

    cmdOK = button(window, QStringLiteral("&Finish"), 4080, 120);
    window->setCancelButton(cmdOK);
    QObject::connect(cmdOK, &QPushButton::clicked, this,
                     RunTime::handler(this, &frmTip::cmdOK_Click));

    // The tab order runs round: cmdOK, Picture1, cmdNextTip, chkLoadTipsAtStartup.
    QWidget::setTabOrder(chkLoadTipsAtStartup, cmdOK);
    QWidget::setTabOrder(cmdOK, Picture1);
    QWidget::setTabOrder(Picture1, cmdNextTip);
    chkLoadTipsAtStartup->setHidden(true);
    chkLoadTipsAtStartup->setEnabled(false);

    describe(window, QStringLiteral("Notes about using Velmora, one at a time."));
    describe(chkLoadTipsAtStartup, QStringLiteral("Whether these notes open at start-up."));
    describe(cmdNextTip, QStringLiteral("Shows the next note."));
    describe(cmdOK, QStringLiteral("Closes the notes and opens the statistics window; usable "
                                   "once every note has been shown."));
    describe(Picture1, QStringLiteral("The current note."), QStringLiteral("Note"));
    describe(Label1, QStringLiteral("Heading of the notes."));
    describe(lblTipText, QStringLiteral("The current note."));

    twips::centre(window);
    return window;
}

void frmTip::Form_Load() {
    if (!NotesSetting::showsNotes(NotesSetting::read())) {
        Unload();
        return;
    }
    chkLoadTipsAtStartup->setChecked(true);
    // The folder as the run time gives it: a root folder that already ends in a separator
    // still gets one.
    const QString path =
        RunTime::programFolder() + QDir::separator() + QString::fromLatin1(NotesFile::FileName);
    if (LoadTips(path) == 0)
        lblTipText->setCaption(QStringLiteral("Tips are either not ready or corrupted."));
    cmdOK->setEnabled(false);

    // The focus goes to the first control in the tab order that can take it.
    for (QWidget* control :
         {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(Picture1),
          static_cast<QWidget*>(cmdNextTip), static_cast<QWidget*>(chkLoadTipsAtStartup)}) {
        if (control->isEnabled() && !control->isHidden()) {
            control->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void frmTip::afterFirstPaint() {
    // While the notes are read: what making the statistics window meets first, made ready.
    IdleWork::addWhenActive(window(), [] { VelmoraForm::PrepareWindow(); });
}

void frmTip::Form_Unload() {
    form<VelmoraForm>().Show();
}

std::int16_t frmTip::LoadTips(const QString& sFile) {
    // Nothing is opened before the lookup, so the early returns leave nothing to release.
    if (sFile.isEmpty())
        return 0;
    // A file too large for the memory the program may use fails like one that cannot be read:
    // the list stays as it was and the dialog shows its failure text.
    try {
        if (!NotesFile::appendTo(TipList, sFile, NotesFile::memoryBudget()))
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    AdvanceTip();
    return -1;
}

void frmTip::AdvanceTip() {
    TipIndex = checked::add32(TipIndex, 1);
    if (TipIndex > TipList.count()) {
        TipIndex = 1;
        cmdOK->setEnabled(true);
        cmdOK->setDefault(true);
        cmdNextTip->setDefault(false);
    }
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip() {
    if (TipList.isEmpty())
        return;
    // The label takes as much of the note's start as its fitting asks for.
    const qsizetype position = TipIndex;
    lblTipText->setCaption(TipList.mostCharacters(position),
                           [this, position](qsizetype most, bool* whole) {
                               return TipList.head(position, most, whole);
                           });
}

void frmTip::cmdNextTip_Click() {
    const QString before = lblTipText->accessibleName();
    AdvanceTip();
    // A reader speaks a text change; a new name on a label without the focus goes unheard.
    announceTextChange(lblTipText, before, lblTipText->accessibleName());
}

void frmTip::cmdOK_Click() {
    Unload();
}

void frmTip::chkLoadTipsAtStartup_Click() {
    // A failed write leaves the stored value as it was; the dialog has nothing more to do.
    NotesSetting::write(chkLoadTipsAtStartup->isChecked() ? QStringLiteral("1")
                                                          : QStringLiteral("0"));
}

} // namespace velmora
