// A module that reaches two screens by their headers.
#include "Screen.h"
#include "Ui/Other.h"
