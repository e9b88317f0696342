#include "LaunchLinkInbox.h"

void LaunchLinkInbox::stage(const LaunchLink &link)
{
    m_waiting = Waiting { link, std::nullopt };
    //% "A link for %1 on %2 arrived and will be used at the next log on."
    setNotice(qtTrId("LINK_STAGED").arg(link.login(), link.host()));
}

void LaunchLinkInbox::passwordTyped(const QString &password)
{
    if (m_waiting)
        m_waiting->password = password;
}

std::optional<LaunchLinkInbox::Waiting> LaunchLinkInbox::take()
{
    std::optional<Waiting> waiting = std::move(m_waiting);
    m_waiting.reset();
    setNotice(QString());
    return waiting;
}

void LaunchLinkInbox::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}
