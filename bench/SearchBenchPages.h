#pragma once

// Process pages with texts like a real organisation's documentation, for the offline search and
// find benchmarks: some 4,000 words (a trade's words, their inflections and compounds of two) used
// as often as words of a language are (the n-th most common n times less often than the first),
// in sentences of the usual lengths: labels of a few words, an info text on most columns, bullet
// lines of one sentence, some with an info text of their own and a document, one owner shared by
// every line.

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>

#include "services/valueObjects/Bullet.h"
#include "services/valueObjects/Link.h"
#include "services/valueObjects/Owner.h"
#include "services/valueObjects/RecordList.h"
#include "services/valueObjects/Tree.h"
#include "services/valueObjects/Treenode.h"

namespace SearchBench {

inline const QStringList &words()
{
    static const QStringList w = [] {
        const QStringList stems = QStringLiteral(
            "order intake quotation customer supplier drawing bearing unit hydraulic coupling quality "
            "inspection assembly machine operator safety maintenance report approval production planning "
            "shipment invoice delivery warehouse packing label batch measurement tolerance calibration gauge "
            "audit deviation complaint return credit limit manager engineer foreman shift training "
            "certificate material steel casting forging heat treatment grinding turning milling welding "
            "painting coating cleaning lubrication seal gasket housing shaft flange valve pump cylinder "
            "pressure test leak torque bolt thread surface finish hardness sample release signature record "
            "archive system workflow checklist template form register enquiry contract price discount "
            "payment reminder account ledger budget forecast capacity schedule priority stock purchase "
            "requisition vendor rating risk hazard permit lockout emergency fire first aid environment waste "
            "recycling energy water emission Prüfung Lager Montage Qualität Werkzeug Anlage Kunde Auftrag "
            "Lieferung Rechnung bestilling kunde levering faktura kvalitet lager værktøj måling afvigelse "
            "godkendelse")
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList all = stems;
        for (const QString &s : stems) {
            for (const char *suffix : { "s", "ed", "ing", "er", "al", "ity" })
                all.append(s + QLatin1String(suffix));
        }
        std::mt19937 rng(7);
        for (int i = 0; i < 3000; ++i) {
            const QString &a = stems.at(qsizetype(rng() % quint32(stems.size())));
            const QString &b = stems.at(qsizetype(rng() % quint32(stems.size())));
            all.append(a + b.toLower());
        }
        all.removeDuplicates();
        // The order of commonness.
        std::shuffle(all.begin(), all.end(), rng);
        return all;
    }();
    return w;
}

// How common each word is: the sum of 1 / rank up to each word.
inline const QList<double> &commonness()
{
    static const QList<double> c = [] {
        QList<double> sums;
        double sum = 0;
        for (qsizetype i = 0; i < words().size(); ++i)
            sums.append(sum += 1.0 / double(i + 1));
        return sums;
    }();
    return c;
}

inline const QStringList &glue()
{
    static const QStringList g
        = QStringLiteral("the a of to and in for with before after on by from at when if").split(QLatin1Char(' '));
    return g;
}

class Generator
{
public:
    explicit Generator(unsigned seed = 20260302)
        : m_rng(seed)
    { }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // A word as often as it is used.
    const QString &word()
    {
        const QList<double> &c = commonness();
        const double at = std::uniform_real_distribution<double>(0, c.last())(m_rng);
        return words().at(std::min<qsizetype>(std::lower_bound(c.cbegin(), c.cend(), at) - c.cbegin(), c.size() - 1));
    }
    // Any of the words, the rare as likely as the common: what users look for.
    const QString &anyWord() { return words().at(between(0, int(words().size()) - 1)); }

    QString sentence(int low, int high)
    {
        const int n = between(low, high);
        QStringList out;
        for (int i = 0; i < n; ++i)
            out.append(i % 3 == 1 ? glue().at(between(0, int(glue().size()) - 1)) : word());
        QString s = out.join(QLatin1Char(' '));
        s[0] = s.at(0).toUpper();
        return s;
    }

    // A process page of `columns` columns of `bullets` bullet lines each.
    QSharedPointer<Tree> page(int id, int columns, int bullets)
    {
        auto owner = Owner::create();
        owner->setOwner(101);
        owner->setEmail(QStringLiteral("anna.berg@example.com"));
        PlainArray children = PlainArray::create();
        for (int c = 0; c < columns; ++c) {
            auto column = Treenode::create();
            column->setId(id * 1000 + c + 1);
            column->setLabel(QStringLiteral("<p>%1</p>").arg(sentence(2, 4)));
            if (between(0, 9) < 7)
                column->setInfo(sentence(8, 24) + QLatin1Char('.'));
            column->setType(QStringLiteral("column"));
            column->setStyle(2);
            column->setOwner(owner);
            column->setSearchable(true);
            PlainArray lines = PlainArray::create();
            for (int b = 0; b < bullets; ++b) {
                auto bullet = Bullet::create();
                bullet->setId(id * 100000 + c * 100 + b);
                bullet->setLabel(sentence(4, 10));
                if (between(0, 9) == 0)
                    bullet->setInfo(sentence(5, 10) + QLatin1Char('.'));
                bullet->setOwner(owner);
                bullet->setStyle(3);
                if (between(0, 1) == 0) {
                    auto link = Link::create();
                    link->setId(id * 100000 + c * 100 + b);
                    link->setLabel(sentence(1, 3) + QStringLiteral(".pdf"));
                    link->setType(QStringLiteral("file"));
                    bullet->setLink(link);
                }
                lines->append(QVariant::fromValue(RecordRef(bullet)));
            }
            column->setBullet(RecordList::wrap(lines));
            children->append(QVariant::fromValue(RecordRef(column)));
        }
        auto node = Treenode::create();
        node->setId(id);
        node->setLabel(sentence(2, 4));
        node->setInfo(sentence(6, 14));
        node->setType(QStringLiteral("process"));
        node->setOwner(owner);
        node->setNode(RecordList::wrap(children));
        auto tree = Tree::create();
        tree->setNode(node);
        tree->setPath(QStringLiteral("Process map|%1|%2").arg(sentence(1, 2), node->rawLabel()));
        tree->setPathids(QStringLiteral("1|%1|%2").arg(id / 10).arg(id));
        return tree;
    }

private:
    std::mt19937 m_rng;
};

} // namespace SearchBench
