#pragma once
// Task Scheduler XML documents (the schema of exported Windows tasks; the
// UTF-16 files Windows exports read as well).
#include "tasksched/TaskDefinition.h"

#include <cstdint>
#include <string>

// Well-formed document of the definition (UTF-8; the XML declaration says so).
std::string TaskToXml(const TTaskDefinition& def);
// 0 and Def filled, or TaskErrMalformedXml with Error describing why.
uint32_t TaskFromXml(const std::string& xml, TTaskDefinition& Def, std::string& Error);
// The same raising ETaskSchedulerError.
TTaskDefinition TaskDefinitionFromXml(const std::string& xml);
