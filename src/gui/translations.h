#pragma once
// The users read Brazilian Portuguese: Qt's own texts (the standard buttons of boxes and
// choosers: "Sim", "Não", "Cancelar") from Qt's pt_BR catalogue, and the pt_BR locale as the
// default. True when the catalogue was found.
#include <QCoreApplication>

namespace gui {

bool installPortuguese(QCoreApplication& app);

}  // namespace gui
