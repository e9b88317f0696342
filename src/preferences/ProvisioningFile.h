#pragma once

#include <QString>

#include <optional>

// The provisioning file that ships in the installation folder (config/login.xml): a LoginInfo
// root with the attribute start and the elements domain, user and password. Only read.
class ProvisioningFile
{
public:
    // Nothing when the file is missing, unreadable, not well-formed or carries a document type
    // declaration; *problem then says why, for a log line. Missing elements read as "".
    static std::optional<ProvisioningFile> read(const QString &path, QString *problem);

    QString domain;
    QString user;
    QString password;
    // Log on at once: the attribute start is exactly "true".
    bool start = false;
};
