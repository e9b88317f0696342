#include "SecretStore.h"

const char *SecretStore::describe(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::NotFound:
        return "no such entry";
    case Status::AccessDenied:
        return "access to the keychain was denied";
    case Status::NoBackend:
        return "no keychain is available";
    case Status::OtherError:
        break;
    }
    return "the keychain failed";
}
