#pragma once

#include "gui/schizzo/DisegnaInScala.h"

#include <QByteArray>
#include <QString>

// A sheet to scale as the bytes of a PDF or SVG file (formato "pdf" or
// "svg"): the page is the paper's size, and the drawing's millimetres are
// the paper's.
QByteArray foglioInScala(const schizzo::Disegno &d, const schizzo::PaginaInScala &pagina,
                         const CartiglioScala &cartiglio, const QString &formato);
// Writes it to percorso, PDF or SVG by the name's extension; throws Errore
// for another extension or when the file cannot be written.
void esportaInScala(const QString &percorso, const schizzo::Disegno &d, const schizzo::PaginaInScala &pagina,
                    const CartiglioScala &cartiglio);
