#pragma once

#include <QStringList>
#include <QVariant>

#include <stdexcept>

// Raised by a native extension call that did not do what it was asked.
class NativeExtensionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A context of a platform extension: functions called by name with string arguments.
class NativeExtensionContext
{
public:
    virtual ~NativeExtensionContext();
    // Throws NativeExtensionError when the function is unknown or fails.
    virtual QVariant call(const QString &function, const QStringList &args) = 0;
};
