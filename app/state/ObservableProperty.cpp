#include "state/ObservableProperty.h"
