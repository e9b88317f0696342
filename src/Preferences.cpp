#include "Preferences.h"

Preferences *Preferences::instance()
{
    static Preferences p;
    return &p;
}
