#pragma once
// Address helpers of the mailer.
#include <string>
#include <vector>

// The bare addresses of entries such as "a@b", "Name <a@b>" or "a@b, c@d".
std::vector<std::string> EnvelopeAddresses(const std::vector<std::string>& List);

// The MIME type of an attachment entry "file[|type]": a type with "/" as
// given, another type as "application/" + type, none from the file name.
// FileName receives the file part.
std::string MimeTypeOfAttachment(const std::string& Entry, std::string& FileName);
