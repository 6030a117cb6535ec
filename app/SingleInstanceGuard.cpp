#include "app/SingleInstanceGuard.h"

// Placeholder until the single-instance guard lands: every start is the first instance.

SingleInstanceGuard::SingleInstanceGuard(const QString &)
{
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

void SingleInstanceGuard::armActivation(QWindow *, std::function<void()>)
{
}
