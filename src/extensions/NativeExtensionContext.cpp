/*
 * Defines the destructor out of line, giving the vtable one home.
 */
#include "NativeExtensionContext.h"

NativeExtensionContext::~NativeExtensionContext() = default;
