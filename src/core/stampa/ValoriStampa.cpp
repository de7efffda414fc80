#include "ValoriStampa.h"

RValoriStampa ValoriStampa;
