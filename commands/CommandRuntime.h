// Run-time class records of the commands, under their plain names ("CmdRotate"), so that Merge
// and callers can test a command's kind with IsKindOf. Commands are not serialisable, so the
// records stay out of the registry of stored classes.
#pragma once

#include "datamodel/object/Command.h"

#define CMD_DECLARE_DYNAMIC(ClassName)                                  \
public:                                                                 \
    static const CRuntimeClass class##ClassName;                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define CMD_IMPLEMENT_DYNAMIC(ClassName, BaseRecord)                                      \
    const CRuntimeClass ClassName::class##ClassName = {                                   \
        #ClassName, static_cast<int>(sizeof(ClassName)), 0xFFFFu, nullptr, (BaseRecord)}; \
    const CRuntimeClass* ClassName::GetRuntimeClass() const { return &ClassName::class##ClassName; }
