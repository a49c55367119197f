// The C boundary between the viewer control library and a container that loads it at run time:
// a container-supplied site, the control's creation, and its dispatch table reached by DISPID or
// by name. Plain C types only, so the host can use it through dlopen/dlsym without linking the
// library. The control library defines the entry points; the host looks them up by these names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// What a dispatch call carries. Strings are UTF-8; one handed to the control is read during the
// call only; one the control returns stays valid until the next call on the same control.
enum DunmereVariantKind {
    kDunmereEmpty = 0,
    kDunmereBool = 1,
    kDunmereInt32 = 2,
    kDunmereFloat = 3,
    kDunmereDouble = 4,
    kDunmereString = 5,
    kDunmereColor = 6, // 0x00BBGGRR
};

typedef struct DunmereVariant {
    int32_t kind; // a DunmereVariantKind
    int32_t boolValue;
    int32_t intValue;
    float floatValue;
    double doubleValue;
    uint32_t colorValue;
    const char* text;
} DunmereVariant;

// Invocation kinds, with the values containers know from automation.
enum DunmereInvokeKind {
    kDunmereMethod = 1,
    kDunmerePropertyGet = 2,
    kDunmerePropertyPut = 4,
};

// Results of the dispatch entry points (a member's own SCODE comes back in its result variant).
enum DunmereDispatchResult {
    kDunmereOk = 0,
    kDunmereUnknownName = (int32_t)0x80020006u,  // DISP_E_UNKNOWNNAME
    kDunmereMemberNotFound = (int32_t)0x80020003u, // DISP_E_MEMBERNOTFOUND
    kDunmereBadParamCount = (int32_t)0x8002000Eu, // DISP_E_BADPARAMCOUNT
    kDunmereTypeMismatch = (int32_t)0x80020005u,  // DISP_E_TYPEMISMATCH
    kDunmereSetNotPermitted = (int32_t)0x800A017Fu, // the stock error for a read-only property
};

// What the container gives the control in place of its ambient properties and its own dispatch.
// Every pointer may be null; the control then uses the answer a plain container would give.
typedef struct DunmereSite {
    void* context;
    int32_t (*userMode)(void* context);          // 1 in run mode, 0 in design mode
    void (*invalidate)(void* context);
    void (*setModified)(void* context);
    void (*recreateWindow)(void* context);
    // The container's folder (UTF-8) for retrying a relative file name; valid during the call.
    const char* (*containerFolder)(void* context);
    // Shows a message to the user and answers the button pressed (IDOK 1 and the like).
    int32_t (*messageBox)(void* context, const char* text, const char* caption, uint32_t flags);
    void (*clientSize)(void* context, int32_t* width, int32_t* height);
    // An event of the control's event interface (ReadyStateChange is -609).
    void (*fireEvent)(void* context, int32_t dispid);
} DunmereSite;

typedef struct DunmereControl DunmereControl;

// Creates a control for the site; parentWidget is the container's QWidget* (or null) that will
// hold the control's view. Null when the control cannot be made. The site must outlive it.
DunmereControl* DunmereCreateControl(const DunmereSite* site, void* parentWidget);
void DunmereDestroyControl(DunmereControl* control);
// The control's view as a QWidget*, for the container's layout.
void* DunmereControlWidget(DunmereControl* control);

// Finds a member's DISPID by name without regard to case.
int32_t DunmereGetIDsOfNames(DunmereControl* control, const char* name, int32_t* dispid);
// Calls a member. args are in the member's order (a put passes the new value as its one
// argument); result may be null.
int32_t DunmereInvoke(DunmereControl* control, int32_t dispid, int32_t kind, const DunmereVariant* args,
                      int32_t argCount, DunmereVariant* result);

// Names for dlsym.
#define DUNMERE_CREATE_CONTROL "DunmereCreateControl"
#define DUNMERE_DESTROY_CONTROL "DunmereDestroyControl"
#define DUNMERE_CONTROL_WIDGET "DunmereControlWidget"
#define DUNMERE_GET_IDS_OF_NAMES "DunmereGetIDsOfNames"
#define DUNMERE_INVOKE "DunmereInvoke"
#define DUNMERE_REGISTER_SERVER "DllRegisterServer"
#define DUNMERE_INIT_INSTANCE "DunmereInitInstance"

#ifdef __cplusplus
}
#endif
