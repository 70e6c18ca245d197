/*
 * Owns the device library and returns it as the active one; the pointer must not be null.
 */
#include "account/AccountWorkspace.h"

#include "library/LibraryModel.h"

AccountWorkspace::AccountWorkspace(std::unique_ptr<LibraryModel> deviceLibrary, QObject* parent)
    : QObject(parent), deviceLibrary_(std::move(deviceLibrary)) {}

// Defined here because destroying the unique_ptr needs the complete LibraryModel type.
AccountWorkspace::~AccountWorkspace() = default;

LibraryModel& AccountWorkspace::activeLibrary() const { return *deviceLibrary_; }
