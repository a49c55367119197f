// The process-wide menu seams.
#include "control/menu/MenuSeams.h"

ControlMenuSeams& GetControlMenuSeams()
{
    static ControlMenuSeams seams;
    return seams;
}
