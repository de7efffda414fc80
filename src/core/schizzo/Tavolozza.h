#pragma once

#include <cstdint>

// The sketch's colours as 0xRRGGBB, for the window and its images and for
// the sheet to scale alike; the painters turn them into colours.
namespace schizzo::tavolozza {

constexpr std::uint32_t Griglia = 0xdce2ea;        // the grid's lines on the screen
constexpr std::uint32_t GrigliaInScala = 0xb8c2cf; // and on paper, where a paler line would fade
constexpr std::uint32_t ValoriGriglia = 0x6a7480;  // the grid's values on the screen
constexpr std::uint32_t Linea = 0x9aaac4;          // a point's line from its station
constexpr std::uint32_t Punto = 0x1f4e9a;
constexpr std::uint32_t Evidenziato = 0xd02020; // a point the user picked out
constexpr std::uint32_t Stazione = 0x8b1010;
constexpr std::uint32_t Testo = 0x101010;   // names, scale bar, title block
constexpr std::uint32_t Lato = 0x202020;    // a traverse's leg
constexpr std::uint32_t Ellisse = 0xc80000; // a point's error ellipse
constexpr std::uint32_t Noto = 0x101010;    // the square about a fixed point

} // namespace schizzo::tavolozza
