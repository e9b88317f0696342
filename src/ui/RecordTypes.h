#pragma once

// The record types as QML sees them: read-only views of their properties, never created in QML.
// Records reach QML as raw pointers with C++ ownership (their owner is a QSharedPointer in C++).

#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/Elementstyle.h"
#include "services/valueObjects/EntityMetadata.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/LogonResponse.h"
#include "services/valueObjects/Owner.h"
#include "services/valueObjects/Record.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/SearchElement.h"
#include "services/valueObjects/Settings.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"
#include "services/valueObjects/User.h"

#include <QJSEngine>
#include <QtQml/qqmlregistration.h>

// Named, so that screens can declare properties of these types; created only in C++.
#define SKARNEL_RECORD_FOREIGN(Type)                                                                                   \
    struct Type##Foreign                                                                                               \
    {                                                                                                                  \
        Q_GADGET                                                                                                       \
        QML_FOREIGN(Type)                                                                                              \
        QML_NAMED_ELEMENT(Type)                                                                                        \
        QML_UNCREATABLE("records come from the service")                                                               \
    };

SKARNEL_RECORD_FOREIGN(Record)
SKARNEL_RECORD_FOREIGN(RecordList)
SKARNEL_RECORD_FOREIGN(EntityMetadata)
SKARNEL_RECORD_FOREIGN(Tree)
SKARNEL_RECORD_FOREIGN(Treenode)
SKARNEL_RECORD_FOREIGN(Bullet)
SKARNEL_RECORD_FOREIGN(Link)
SKARNEL_RECORD_FOREIGN(Owner)
SKARNEL_RECORD_FOREIGN(Elementstyle)
SKARNEL_RECORD_FOREIGN(SearchElement)
SKARNEL_RECORD_FOREIGN(User)
SKARNEL_RECORD_FOREIGN(LogonResponse)

// Anonymous: a type named Settings would clash with the settings type of Qt's own modules.
struct SettingsForeign
{
    Q_GADGET
    QML_FOREIGN(Settings)
    QML_ANONYMOUS
};

// A record handed to QML by RecordList::get() keeps C++ ownership, so that the JavaScript
// collector never deletes what a QSharedPointer holds. Set wherever this header is linked in
// (the module's type registration includes it).
inline const bool skarnelRecordOwnershipHook = [] {
    RecordList::setQmlOwnershipHook(
        [](QObject *object) { QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership); });
    return true;
}();
