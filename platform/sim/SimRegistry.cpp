#include "platform/sim/SimRegistry.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform::sim {

struct SimRegistry::Node
{
    QString name;
    QList<RegValueEntry> values; // in creation order, as RegEnumValue lists them
    QMap<QString, std::shared_ptr<Node>> keys; // by lower-case name: sorted as RegEnumKeyEx lists them

    Node *child(const QString &childName) const
    {
        const auto it = keys.constFind(childName.toLower());
        return it == keys.cend() ? nullptr : it->get();
    }
    qsizetype valueIndex(const QString &valueName) const
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QJsonObject toJson() const
    {
        QJsonObject o;
        if (!name.isEmpty())
            o.insert(QStringLiteral("name"), name);
        if (!values.isEmpty()) {
            QJsonArray array;
            for (const RegValueEntry &v : values) {
                array.append(QJsonObject{
                    {QStringLiteral("name"), v.name},
                    {QStringLiteral("type"), qint64(v.value.type)},
                    {QStringLiteral("data"), QString::fromLatin1(v.value.data.toHex())},
                });
            }
            o.insert(QStringLiteral("values"), array);
        }
        if (!keys.isEmpty()) {
            QJsonArray array;
            for (const auto &k : keys)
                array.append(k->toJson());
            o.insert(QStringLiteral("keys"), array);
        }
        return o;
    }

    static std::shared_ptr<Node> fromJson(const QJsonObject &o)
    {
        auto node = std::make_shared<Node>();
        node->name = o.value(QStringLiteral("name")).toString();
        for (const QJsonValue &v : o.value(QStringLiteral("values")).toArray()) {
            const QJsonObject vo = v.toObject();
            node->values.append({vo.value(QStringLiteral("name")).toString(),
                                 {quint32(vo.value(QStringLiteral("type")).toInteger()),
                                  QByteArray::fromHex(vo.value(QStringLiteral("data")).toString().toLatin1())}});
        }
        for (const QJsonValue &k : o.value(QStringLiteral("keys")).toArray()) {
            auto child = fromJson(k.toObject());
            node->keys.insert(child->name.toLower(), child);
        }
        return node;
    }
};

namespace {

using Node = SimRegistry::Node;

Node *find(Node *root, const QStringList &path)
{
    Node *node = root;
    for (const QString &part : path) {
        if (!node)
            return nullptr;
        node = node->child(part);
    }
    return node;
}

const char *const kRoots[] = {"HKLM", "HKU", "HKCC"};

} // namespace

SimRegistry::SimRegistry(const QString &path, SimSystemInfo &system, SimFaults &faults)
    : m_path(path)
    , m_system(system)
    , m_faults(faults)
    , m_keeper(path)
{
    m_keeper.setKeepInPlace(true);
}

SimRegistry::~SimRegistry() = default;

Node *SimRegistry::root(const QString &name)
{
    auto &slot = m_roots[name];
    if (!slot)
        slot = std::make_shared<Node>();
    return slot.get();
}

SimRegistry::Location SimRegistry::locate(RegHive hive, const QString &subKey, RegView view)
{
    Location where;
    QStringList path = QString(subKey).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    static const char *const shortNames[] = {"HKCR", "HKCU", "HKLM", "HKU", "HKCC"};
    where.faultTarget = QLatin1String(shortNames[int(hive)]);
    if (!path.isEmpty())
        where.faultTarget += QLatin1Char('\\') + path.join(QLatin1Char('\\'));

    const QString sid = m_system.userSid();
    switch (hive) {
    case RegHive::LocalMachine:
        where.root = QStringLiteral("HKLM");
        break;
    case RegHive::ClassesRoot:
        where.root = QStringLiteral("HKLM");
        path.prepend(QStringLiteral("Classes"));
        path.prepend(QStringLiteral("SOFTWARE"));
        break;
    case RegHive::CurrentUser:
        where.root = QStringLiteral("HKU");
        path.prepend(sid);
        break;
    case RegHive::Users:
        where.root = QStringLiteral("HKU");
        break;
    case RegHive::CurrentConfig:
        where.root = QStringLiteral("HKCC");
        break;
    }
    if (view == RegView::Wow64_32 && where.root == QLatin1String("HKLM") && !path.isEmpty()
        && path[0].compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0
        && (path.size() < 2 || path[1].compare(QLatin1String("WOW6432Node"), Qt::CaseInsensitive) != 0)) {
        path.insert(1, QStringLiteral("WOW6432Node"));
    }
    // Only the user's own keys may be changed without elevation.
    if (where.root == QLatin1String("HKU")) {
        const QString owner = path.isEmpty() ? QString() : path[0];
        where.needsElevation = owner.compare(sid, Qt::CaseInsensitive) != 0
            && owner.compare(sid + QStringLiteral("_Classes"), Qt::CaseInsensitive) != 0;
    } else {
        where.needsElevation = true;
    }
    where.path = path;
    return where;
}

long SimRegistry::fault(const char *op, const Location &where, const QString &valueName)
{
    QString target = where.faultTarget;
    if (!valueName.isNull())
        target += QLatin1Char('\\') + valueName;
    if (const auto f = m_faults.take(QStringLiteral("registry"), QLatin1String(op), target))
        return f->error;
    return win32::Success;
}

long SimRegistry::refreshLocked()
{
    SimStateFile file(m_path);
    const SimStateFile::Stamp now = file.currentStamp();
    if (now == m_stamp && (m_damaged || !m_roots.isEmpty()))
        return m_damaged ? win32::RegistryCorrupt : win32::Success;
    m_stamp = now;
    m_roots.clear();
    // A hive that cannot be read answers no question and takes no change, as on Windows: it is
    // never taken for an empty one (told, copied aside, and left for the user to mend).
    QJsonObject content;
    m_damaged = !SimStateFile::readObject(m_keeper, &content);
    const QJsonValue rootsJson = content.value(QStringLiteral("roots"));
    if (!m_damaged && !content.isEmpty() && !rootsJson.isObject()) {
        m_keeper.setDamaged(QStringLiteral("it holds no registry roots"));
        m_damaged = true;
    }
    if (m_damaged)
        return win32::RegistryCorrupt;
    for (const char *name : kRoots)
        m_roots.insert(QLatin1String(name), Node::fromJson(rootsJson.toObject().value(QLatin1String(name)).toObject()));
    return win32::Success;
}

QByteArray SimRegistry::contentLocked() const
{
    QJsonObject rootsJson;
    for (auto it = m_roots.cbegin(); it != m_roots.cend(); ++it)
        rootsJson.insert(it.key(), it.value()->toJson());
    return QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("roots"), rootsJson}})
        .toJson(QJsonDocument::Indented);
}

QByteArray SimRegistry::serialised()
{
    QMutexLocker locker(&m_mutex);
    if (refreshLocked() != win32::Success)
        return {};
    return contentLocked();
}

bool SimRegistry::writeLocked()
{
    if (SimStateFile::writeBytes(m_path, contentLocked(), &m_stamp))
        return true;
    m_roots.clear(); // the change did not reach the disk: forget it
    return false;
}

long SimRegistry::mutate(const Location &where, const std::function<long(Node *, bool *)> &change)
{
    if (where.needsElevation && !m_system.isElevated())
        return win32::AccessDenied;
    QMutexLocker locker(&m_mutex);
    std::unique_ptr<SimStateFile::Lock> lock;
    if (!m_batchLock) {
        lock = std::make_unique<SimStateFile::Lock>(m_path);
        if (!lock->isLocked())
            return win32::RegistryIoFailed;
    }
    if (const long error = refreshLocked())
        return error;
    bool changed = false;
    const long result = change(root(where.root), &changed);
    if (!changed)
        return result;
    if (m_batchLock) {
        m_batchDirty = true;
        return result;
    }
    return writeLocked() ? result : win32::RegistryIoFailed;
}

void SimRegistry::beginBatch()
{
    QMutexLocker locker(&m_mutex);
    m_batchLock = std::make_unique<SimStateFile::Lock>(m_path);
    refreshLocked();
    m_batchDirty = false;
}

bool SimRegistry::endBatch()
{
    QMutexLocker locker(&m_mutex);
    const bool ok = !m_batchDirty || writeLocked();
    m_batchLock.reset();
    m_batchDirty = false;
    return ok;
}

long SimRegistry::openKey(RegHive hive, const QString &subKey, quint32 access, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("openKey", where))
        return error;
    QMutexLocker locker(&m_mutex);
    if (const long error = refreshLocked())
        return error;
    if (!find(root(where.root), where.path))
        return win32::FileNotFound;
    if ((access & RegAccess::Modifying) && where.needsElevation && !m_system.isElevated())
        return win32::AccessDenied;
    return win32::Success;
}

long SimRegistry::createKey(RegHive hive, const QString &subKey, quint32 access, RegView view, bool *created)
{
    const Location where = locate(hive, subKey, view);
    if (created)
        *created = false;
    if (const long error = fault("createKey", where))
        return error;
    {
        // Opening an existing key for reading needs no elevation, as on Windows.
        QMutexLocker locker(&m_mutex);
        if (const long error = refreshLocked())
            return error;
        if (find(root(where.root), where.path) && !(access & RegAccess::Modifying))
            return win32::Success;
    }
    return mutate(where, [&](Node *node, bool *changed) {
        for (const QString &part : where.path) {
            Node *next = node->child(part);
            if (!next) {
                auto fresh = std::make_shared<Node>();
                fresh->name = part;
                node->keys.insert(part.toLower(), fresh);
                next = fresh.get();
                *changed = true;
            }
            node = next;
        }
        if (created)
            *created = *changed;
        return win32::Success;
    });
}

long SimRegistry::queryValue(RegHive hive, const QString &subKey, const QString &name, RegValue *value, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("queryValue", where, name))
        return error;
    QMutexLocker locker(&m_mutex);
    if (const long error = refreshLocked())
        return error;
    const Node *node = find(root(where.root), where.path);
    if (!node)
        return win32::FileNotFound;
    const qsizetype index = node->valueIndex(name);
    if (index < 0)
        return win32::FileNotFound;
    if (value)
        *value = node->values[index].value;
    return win32::Success;
}

long SimRegistry::setValue(RegHive hive, const QString &subKey, const QString &name, const RegValue &value, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("setValue", where, name))
        return error;
    return mutate(where, [&](Node *rootNode, bool *changed) {
        Node *node = find(rootNode, where.path);
        if (!node)
            return win32::FileNotFound;
        const qsizetype index = node->valueIndex(name);
        if (index < 0) {
            node->values.append({name, value});
            *changed = true;
        } else if (!(node->values[index].value == value)) {
            node->values[index].value = value;
            *changed = true;
        }
        return win32::Success;
    });
}

long SimRegistry::deleteValue(RegHive hive, const QString &subKey, const QString &name, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("deleteValue", where, name))
        return error;
    return mutate(where, [&](Node *rootNode, bool *changed) {
        Node *node = find(rootNode, where.path);
        if (!node)
            return win32::FileNotFound;
        const qsizetype index = node->valueIndex(name);
        if (index < 0)
            return win32::FileNotFound;
        node->values.removeAt(index);
        *changed = true;
        return win32::Success;
    });
}

long SimRegistry::deleteKey(RegHive hive, const QString &subKey, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("deleteKey", where))
        return error;
    if (where.path.isEmpty())
        return win32::AccessDenied; // a hive's root cannot be deleted
    return mutate(where, [&](Node *rootNode, bool *changed) {
        Node *parent = find(rootNode, where.path.mid(0, where.path.size() - 1));
        Node *node = parent ? parent->child(where.path.last()) : nullptr;
        if (!node)
            return win32::FileNotFound;
        if (!node->keys.isEmpty())
            return win32::AccessDenied;
        parent->keys.remove(where.path.last().toLower());
        *changed = true;
        return win32::Success;
    });
}

long SimRegistry::deleteTree(RegHive hive, const QString &subKey, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("deleteTree", where))
        return error;
    return mutate(where, [&](Node *rootNode, bool *changed) {
        if (where.path.isEmpty()) {
            // RegDeleteTree on a hive's root empties it; the root itself stays.
            *changed = !rootNode->keys.isEmpty() || !rootNode->values.isEmpty();
            rootNode->keys.clear();
            rootNode->values.clear();
            return win32::Success;
        }
        Node *parent = find(rootNode, where.path.mid(0, where.path.size() - 1));
        if (!parent || !parent->child(where.path.last()))
            return win32::FileNotFound;
        parent->keys.remove(where.path.last().toLower());
        *changed = true;
        return win32::Success;
    });
}

long SimRegistry::enumSubKeys(RegHive hive, const QString &subKey, QStringList *names, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("enumSubKeys", where))
        return error;
    QMutexLocker locker(&m_mutex);
    if (const long error = refreshLocked())
        return error;
    const Node *node = find(root(where.root), where.path);
    if (!node)
        return win32::FileNotFound;
    if (names) {
        names->clear();
        for (const auto &k : node->keys)
            names->append(k->name);
    }
    return win32::Success;
}

long SimRegistry::enumValues(RegHive hive, const QString &subKey, QList<RegValueEntry> *values, RegView view)
{
    const Location where = locate(hive, subKey, view);
    if (const long error = fault("enumValues", where))
        return error;
    QMutexLocker locker(&m_mutex);
    if (const long error = refreshLocked())
        return error;
    const Node *node = find(root(where.root), where.path);
    if (!node)
        return win32::FileNotFound;
    if (values)
        *values = node->values;
    return win32::Success;
}

} // namespace platform::sim
