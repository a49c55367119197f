// Entry and exit functions: work tied to a static's construction or destruction, so that
// process-wide set-up and clean-up run in a known order (a list runs last added first).
#include "core/ExitFunction.h"

namespace Halcyne {

ExitFunction::~ExitFunction()
{
    if (m_fn != nullptr)
        m_fn();
}

EntryFunction::EntryFunction(ExitFunctionPointer fn) : m_fn(fn)
{
    if (m_fn != nullptr)
        m_fn();
}

ExitFunctionList::~ExitFunctionList()
{
    for (auto it = m_functions.rbegin(); it != m_functions.rend(); ++it)
        (*it)();
}

void ExitFunctionList::AddFunction(ExitFunctionPointer fn)
{
    if (fn != nullptr)
        m_functions.push_back(fn);
}

} // namespace Halcyne
