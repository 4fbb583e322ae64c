#pragma once
// Opening packed and encrypted backup files (.gz, .gze, .enc) with the
// restore program by double-click: a desktop entry and a MIME package in
// the user's data folder, and the program as their default application.
//
// On Linux that is, below $XDG_DATA_HOME (~/.local/share):
//   applications/arcavo-avrestore.desktop       Exec=<program> %f
//   mime/packages/arcavo-avrestore.xml          application/x-arcavo-gze (*.gze),
//                                               application/x-arcavo-enc (*.enc)
//   icons/hicolor/scalable/apps/arcavo-avrestore.svg
// the MIME database there rebuilt by update-mime-database, and in
// $XDG_CONFIG_HOME/mimeapps.list [Default Applications] the desktop entry put
// first for application/gzip and the two types above (applications listed
// there before stay behind it and come back when it is removed).
#include <string>

// What a registration or removal managed to do.
struct TFileAssociationReport {
  // The first failure (the path and the system's reason); empty when every
  // file was written or removed.
  std::string Error;
  // The user's MIME database matches the package: update-mime-database ran,
  // or there was nothing left to rebuild. False when that program is
  // missing or failed; the .gze and .enc types then become known only when
  // the database is rebuilt.
  bool MimeDatabaseUpdated = false;
};

// Registers ProgramPath (made absolute) for the three extensions; false when
// the files could not be written. A missing update-mime-database does not
// make it fail (see the report).
bool RegisterFileAssociations(const std::string& ProgramPath, TFileAssociationReport* Report = nullptr);
// Removes exactly what RegisterFileAssociations wrote: the files, the
// folders below the data folder that this leaves empty, and its defaults in
// mimeapps.list. Nothing registered is no failure.
bool RemoveFileAssociations(TFileAssociationReport* Report = nullptr);
// The desktop entry is present.
bool FileAssociationsRegistered();
