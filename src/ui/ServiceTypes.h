/*
 * Registers service client types with QML through wrapper structs without data members, each
 * naming its target in QML_FOREIGN and setting whether QML may create it.
 */
#pragma once

// QML exposure of the service client's core types, which must not depend on QML themselves.

#include <QtQml/qqmlregistration.h>

#include "services/http/AsyncToken.h"
#include "services/http/CallResponder.h"
#include "services/http/HostCheckEvent.h"
#include "services/http/ServiceFault.h"
#include "services/http/Sk.h"

struct AsyncTokenForeign
{
    Q_GADGET
    QML_FOREIGN(AsyncToken)
    QML_NAMED_ELEMENT(AsyncToken)
    QML_UNCREATABLE("AsyncToken comes from a call of the service client")
};

// Creatable, unlike AsyncToken and Sk: QML may declare one itself, which needs a default
// constructor.
struct CallResponderForeign
{
    Q_GADGET
    QML_FOREIGN(CallResponder)
    QML_NAMED_ELEMENT(CallResponder)
};

struct SkForeign
{
    Q_GADGET
    QML_FOREIGN(Sk)
    QML_NAMED_ELEMENT(Sk)
    QML_UNCREATABLE("Sk is created by Preferences at each logon")
};

// A value type, hence the lower-case QML name: QML holds a copy, not a pointer to a QObject.
struct ServiceFaultForeign
{
    Q_GADGET
    QML_FOREIGN(ServiceFault)
    QML_VALUE_TYPE(serviceFault)
};

struct HostCheckEventForeign
{
    Q_GADGET
    QML_FOREIGN(HostCheckEvent)
    QML_VALUE_TYPE(hostCheckEvent)
};
