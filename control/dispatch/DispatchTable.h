// The dispatch interface of the viewer control: one static table of every member with its
// DISPID, name, kinds (get, put, method), argument and result types and handler. Containers
// find a member by DISPID or by name (ASCII case folded) and invoke it with Variants. A member
// whose handler is not there yet answers "member not found".
#pragma once

#include "control/api/ViewerControlAbi.h"
#include "control/core/Variant.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CqvxVeskCtrl;

enum class InvokeKind : int32_t {
    Method = kDunmereMethod,
    PropertyGet = kDunmerePropertyGet,
    PropertyPut = kDunmerePropertyPut,
};

// Kind bits of a member.
inline constexpr unsigned kMemberGet = 1;
inline constexpr unsigned kMemberPut = 2;
inline constexpr unsigned kMemberMethod = 4;
inline constexpr unsigned kMemberProperty = kMemberGet | kMemberPut;

// Stock DISPIDs.
inline constexpr int32_t kDispidReadyState = -525;
inline constexpr int32_t kDispidRefresh = -550;
inline constexpr int32_t kDispidAboutBox = -552;

struct DispatchCall {
    InvokeKind kind;
    std::span<const Variant> args; // already in the member's types
    Variant& result;
};

// The member's answer: a dispatch result code (kDunmereOk when it ran).
using DispatchHandler = int32_t (*)(CqvxVeskCtrl& control, DispatchCall& call);

struct DispatchMember {
    int32_t dispid;
    const char* name;
    unsigned kinds;
    // The property's type, or the method's arguments.
    std::array<Variant::Kind, 3> args;
    int argCount;
    Variant::Kind result;
    // The type the type library declares for the value ("OLE_COLOR", "tagMouseTool", ...).
    const char* typeName;
    DispatchHandler handler; // null: not built yet
};

// Every member, in DISPID order (1 to 79, then -525, -550, -552).
std::span<const DispatchMember> DispatchMembers();
const DispatchMember* FindMember(int32_t dispid);
// kDunmereOk and the DISPID, or kDunmereUnknownName.
int32_t GetIDsOfNames(const std::string& name, int32_t& dispid);
// Checks the kind and the arguments against the table, converts them, runs the handler.
int32_t Invoke(CqvxVeskCtrl& control, int32_t dispid, InvokeKind kind, std::span<const Variant> args,
               Variant& result);
