#pragma once

#include <QString>
#include <functional>

// The core reports to the user through this hook and never touches widgets.
// The GUI installs the real message boxes at start-up; until then reports
// go to stderr.
namespace avvisi {

// A typed error box: caption "Error", error icon, one OK button.
void erroreTipizzato(const QString &testo);

using Gestore = std::function<void(const QString &testo)>;
void impostaGestoreErrori(Gestore gestore);

} // namespace avvisi
