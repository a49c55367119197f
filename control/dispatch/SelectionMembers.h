// The dispatch members that select objects, read and write named object properties as text,
// and move the view. Each but GetObjectProperty runs one command (merging off, view update on)
// and answers SCODE 0 when it ran, 1 when it failed. Text arguments are data: they never add
// specifications or properties to the command.
#pragma once

#include <cstdint>
#include <string>

class CqvxVeskCtrl;

int32_t UnselectAll(CqvxVeskCtrl& control);
// The Select All menu entry: whether selecting everything applies to the document.
bool IsSelectAllEnabled(CqvxVeskCtrl& control);
// Selects, with their descendants, the objects the specifications (separated by ";") find;
// objects selected before stay selected.
int32_t SelectFromSpec(CqvxVeskCtrl& control, const std::string& selectionSpec);
// Sets the property, name and value trimmed, on every selected object.
int32_t SetObjectProperty(CqvxVeskCtrl& control, const std::string& propertyName, const std::string& newValue);
// The property of the one selected object as text; empty unless exactly one is selected.
std::string GetObjectProperty(CqvxVeskCtrl& control, const std::string& propertyName);
// Degrees about x, then y, then z. Not finite: 1, nothing runs.
int32_t Rotate(CqvxVeskCtrl& control, float x, float y, float z);
// Not finite: 1, nothing runs.
int32_t Translate(CqvxVeskCtrl& control, float x, float y, float z);
// Sets the view size.
int32_t Zoom(CqvxVeskCtrl& control, float scale);
int32_t FitToView(CqvxVeskCtrl& control);
// Removes the rotation of the view and keeps its translation.
int32_t ResetRotation(CqvxVeskCtrl& control);
