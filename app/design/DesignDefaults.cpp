#include "design/DesignDefaults.h"

const UserDefaults &designDefaults()
{
    static const UserDefaults defaults = UserDefaults::standard();
    return defaults;
}
