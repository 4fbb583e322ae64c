#pragma once
// Task Scheduler XML documents (the schema of exported Windows tasks).
#include "tasksched/TaskDefinition.h"

#include <string>

// Well-formed document of the definition (UTF-8; the XML declaration says so).
std::string TaskToXml(const TTaskDefinition& def);
// 0 and Def filled, or TaskErrMalformedXml with Error describing why.
uint32_t TaskFromXml(const std::string& xml, TTaskDefinition& Def, std::string& Error);
