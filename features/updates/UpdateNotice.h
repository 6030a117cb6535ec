#pragma once

#include <QString>

// What the user is told about one step of an update, and the usage event's item for it.
struct UpdateNotice
{
    QString reason; // item of the usage event "update_failed"; empty when the step did not fail
    QString type; // notification type: "error", "warning", "success"
    QString pl;
    QString en;
};
