// Clean-up tied to the lifetime of a static: ExitFunction runs its function when destroyed,
// EntryFunction when constructed, ExitFunctionList runs all of its functions, last added first.
#pragma once

#include <vector>

namespace Halcyne {

using ExitFunctionPointer = void (*)();

class ExitFunction {
public:
    explicit ExitFunction(ExitFunctionPointer fn) : m_fn(fn) {}
    ExitFunction(const ExitFunction&) = delete;
    ExitFunction& operator=(const ExitFunction&) = delete;
    virtual ~ExitFunction();

private:
    ExitFunctionPointer m_fn;
};

class EntryFunction {
public:
    explicit EntryFunction(ExitFunctionPointer fn);
    EntryFunction(const EntryFunction&) = delete;
    EntryFunction& operator=(const EntryFunction&) = delete;
    virtual ~EntryFunction() = default;

private:
    ExitFunctionPointer m_fn;
};

class ExitFunctionList {
public:
    ExitFunctionList() = default;
    ExitFunctionList(const ExitFunctionList&) = delete;
    ExitFunctionList& operator=(const ExitFunctionList&) = delete;
    virtual ~ExitFunctionList();

    // A null function is ignored.
    void AddFunction(ExitFunctionPointer fn);

private:
    std::vector<ExitFunctionPointer> m_functions;
};

} // namespace Halcyne
