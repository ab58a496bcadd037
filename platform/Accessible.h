#pragma once

#include <QString>

class QWidget;

namespace velmora {

// What a screen reader says of a control: its name (empty keeps the name Qt derives from the
// control's caption or text) and a description of what it is for.
void describe(QWidget* control, const QString& description, const QString& name = {});

// A caption as it reads aloud: access-key marks removed ("&Next Tip" reads "Next Tip",
// "&&" reads "&").
QString spokenCaption(const QString& caption);

} // namespace velmora
