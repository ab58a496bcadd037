#include "forms/Accessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace velmora {

namespace {

// Dynamic properties that mark controls for the interfaces below.
constexpr const char* SeparatorMark = "_velmora_separator";
constexpr const char* TextMark = "_velmora_read_as_text";

// Holds the text a control gives as its description on demand, as a child of the control.
class DescriptionSource : public QObject {
public:
    DescriptionSource(QWidget* control, std::function<QString()> whole)
        : QObject(control), whole_(std::move(whole)) {
        setObjectName(QString::fromLatin1(Name));
    }
    static constexpr const char* Name = "_velmora_description_on_demand";
    QString text() const { return whole_(); }

private:
    std::function<QString()> whole_;
};

DescriptionSource* descriptionSource(const QObject* control) {
    return dynamic_cast<DescriptionSource*>(control->findChild<QObject*>(
        QString::fromLatin1(DescriptionSource::Name), Qt::FindDirectChildrenOnly));
}

// A window whose tree holds its shown controls only: a control the user can never see or
// reach (a hidden check box) is not announced.
class WindowAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = shownChildren();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(shownChildren().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> shownChildren() const {
        QList<QAccessibleInterface*> shown;
        for (int i = 0, n = QAccessibleWidget::childCount(); i < n; ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            QObject* object = c != nullptr ? c->object() : nullptr;
            if (object != nullptr && object->isWidgetType() &&
                static_cast<QWidget*>(object)->isHidden())
                continue;
            if (c != nullptr)
                shown.append(c);
        }
        return shown;
    }
};

// A label read as text: the text is its accessible name, the caption as it reads aloud. It
// can be neither selected nor edited, and its characters have no place of their own.
class TextLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextLabelAccessible(QWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description)
            if (const DescriptionSource* source = descriptionSource(object()))
                return source->text();
        return QAccessibleWidget::text(t);
    }
    QString text(int startOffset, int endOffset) const override {
        const QString all = QAccessibleWidget::text(QAccessible::Name);
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override {
        return static_cast<int>(QAccessibleWidget::text(QAccessible::Name).size());
    }

    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

std::function<void(QAccessibleEvent*)>& announcementObserver() {
    static std::function<void(QAccessibleEvent*)> observer;
    return observer;
}

QAccessibleInterface* programInterfaces(const QString& className, QObject* object) {
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(SeparatorMark).toBool())
        return new QAccessibleWidget(widget, QAccessible::Separator);
    if (widget->property(TextMark).toBool())
        return new TextLabelAccessible(widget);
    if (widget->isWindow()) {
        // A form's window built on a plain QWidget is announced as a window, as frames are,
        // not as a bare panel.
        if (className == QLatin1String("QWidget"))
            return new WindowAccessible(widget, QAccessible::Window);
        if (className == QLatin1String("QDialog"))
            return new WindowAccessible(widget, QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

void describe(QWidget* control, const QString& description, const QString& name) {
    if (!name.isEmpty())
        control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

QString spokenCaption(const QString& caption) {
    QString spoken;
    spoken.reserve(caption.size());
    forEachShown(caption, [&](qsizetype, QStringView shown, bool) {
        spoken += shown;
        return true;
    });
    return spoken;
}

void installAccessibleInterfaces() {
    static const bool installed = (QAccessible::installFactory(programInterfaces), true);
    Q_UNUSED(installed)
}

void markSeparator(QWidget* line) {
    installAccessibleInterfaces();
    line->setProperty(SeparatorMark, true);
}

void readAsText(QWidget* label) {
    installAccessibleInterfaces();
    label->setProperty(TextMark, true);
}

void describeOnDemand(QWidget* control, std::function<QString()> whole) {
    delete descriptionSource(control);
    if (whole)
        new DescriptionSource(control, std::move(whole));
}

void announceTextChange(QWidget* control, const QString& before, const QString& after) {
    QAccessibleTextUpdateEvent event(control, 0, before, after);
    if (announcementObserver())
        announcementObserver()(&event);
    QAccessible::updateAccessibility(&event);
}

void setAnnouncementObserver(std::function<void(QAccessibleEvent*)> observer) {
    announcementObserver() = std::move(observer);
}

} // namespace velmora
