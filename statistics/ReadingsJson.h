#pragma once

#include <QJsonObject>

namespace velmora {

class VelmoraForm;

// The statistics window's readings as data: each reading a press has written under its key
// of the design, as {"text": what its box shows, "value": what that was made from}, the value
// an integer (amounts in bytes), a text, or an object of its parts (a resolution's width and
// height, a version's major and minor); then the computer name and the system folder, once
// a first press has shown them. A reading no press has written is left out.
QJsonObject readingsJson(const VelmoraForm& form);

} // namespace velmora
