/*
 * Defines the single set of print settings the program shares.
 */
#include "stampa/ValoriStampa.h"

RValoriStampa ValoriStampa;
