// The walk of an iterator through an enumerator.
#include "datamodel/object/Iterator.h"

#include "datamodel/object/Enumerator.h"

namespace Halcyne {

bool Iterator::Enumerate(Enumerator& enumerator)
{
    if (!enumerator.Initialize())
        return false;
    bool result = false;
    int index = 0;
    while (Object* object = GetNext()) {
        result = enumerator.Enumerate(object, index++);
        if (!result)
            break;
    }
    enumerator.Finalize();
    return result;
}

} // namespace Halcyne
