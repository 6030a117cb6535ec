#include "FakeOverlayHelper.h"

FakeOverlayHelper::FakeOverlayHelper(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}

void FakeOverlayHelper::attach(QObject *overlay, QObject *anchor)
{
    record(QStringLiteral("attach"), {QVariant::fromValue(overlay), QVariant::fromValue(anchor)});
}

void FakeOverlayHelper::prepareShow()
{
    record(QStringLiteral("prepareShow"));
}

void FakeOverlayHelper::beginDrag()
{
    record(QStringLiteral("beginDrag"));
    if (!m_locked)
        setDragging(true);
}

void FakeOverlayHelper::dragMove()
{
    record(QStringLiteral("dragMove"));
}

void FakeOverlayHelper::endDrag()
{
    record(QStringLiteral("endDrag"));
    setDragging(false);
}

void FakeOverlayHelper::resetPosition()
{
    record(QStringLiteral("resetPosition"));
}

void FakeOverlayHelper::setDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}
