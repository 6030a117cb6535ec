#pragma once

#include <QString>

// Service start types through the Service Control Manager, and scheduled tasks through
// schtasks.exe. They block their caller and run on workers. Setters throw a QString message.

// Sets a service's start type (0 boot … 4 disabled) without starting or stopping it. Throws
// "Invalid start type: %1" before anything is opened for a number outside 0 to 4.
void setServiceStartType(const QString &serviceName, int startType);
// The configured start type, or -1 with *ok false when it cannot be read; *error then gets the
// Win32 error (ERROR_SERVICE_DOES_NOT_EXIST when there is no such service). Never throws.
int queryServiceStartType(const QString &serviceName, bool *ok, long *error = nullptr);

// Enables or disables a task (schtasks.exe /change).
void setScheduledTaskEnabled(const QString &taskPath, bool enable);
// Whether a task is enabled, from its definition (schtasks.exe /query /xml): false with *ok false
// when the state cannot be read. *failure then says why, and stays empty when the task does not
// exist. Throws only what the process runner throws.
bool queryScheduledTaskEnabled(const QString &taskPath, bool *ok, QString *failure = nullptr);
