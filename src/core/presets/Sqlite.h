#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

struct sqlite3;
struct sqlite3_stmt;

// Small owners of SQLite's handles. Every call reports SQLite's result code or a bool, and nothing is left open on
// any path: a statement is finalised, a connection closed, an unfinished transaction rolled back.
namespace qx::sqlite
{

enum class OpenMode
{
    readOnly,
    readWrite,
    readWriteCreate,
};

// Whether a result code says the file itself is not a usable database, rather than being busy, locked, read-only or
// out of reach for now.
[[nodiscard]] bool meansDamaged(int resultCode) noexcept;

class Connection
{
public:
    Connection() = default;
    ~Connection();

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Returns SQLite's result code; on failure nothing stays open.
    [[nodiscard]] int open(const juce::File& file, OpenMode mode);
    void close() noexcept;

    [[nodiscard]] bool isOpen() const noexcept { return handle != nullptr; }
    [[nodiscard]] sqlite3* get() const noexcept { return handle; }

    // Runs statements that take no values and return no rows; SQLite's result code.
    [[nodiscard]] int execute(const char* sql);

    void setBusyTimeout(int milliseconds);
    [[nodiscard]] juce::int64 lastInsertRowId() const noexcept;
    [[nodiscard]] int lastErrorCode() const noexcept;
    [[nodiscard]] juce::String lastErrorMessage() const;
    [[nodiscard]] bool isInTransaction() const noexcept;

private:
    sqlite3* handle = nullptr;
};

class Statement
{
public:
    Statement(const Connection& connection, const char* sql);
    ~Statement();

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when the statement could not be prepared (or a value could not be bound).
    [[nodiscard]] bool isValid() const noexcept { return statement != nullptr && bindResult == 0; }
    [[nodiscard]] int resultCode() const noexcept { return lastResult; }

    // Values are bound by position, from 1; an empty block binds a zero-length blob, not NULL.
    Statement& bind(int position, juce::int64 value);
    Statement& bind(int position, const juce::String& text);
    Statement& bindBlob(int position, const void* data, size_t sizeInBytes);
    Statement& bindBlob(int position, const juce::MemoryBlock& data);
    Statement& bindNull(int position);

    // One step: true while a row is ready. After the last row, succeeded() says whether the statement ran to its end.
    [[nodiscard]] bool nextRow();
    [[nodiscard]] bool succeeded() const noexcept { return done; }

    // Steps to the end; true when the statement was valid and ran without error.
    [[nodiscard]] bool run();

    [[nodiscard]] int getColumnCount() const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] juce::int64 getInt64(int column) const;
    [[nodiscard]] int getInt(int column) const;
    [[nodiscard]] juce::String getText(int column) const;
    void getBlob(int column, juce::MemoryBlock& out) const;

    void reset();

private:
    void noteBind(int result);

    sqlite3_stmt* statement = nullptr;
    int lastResult = 0;
    int bindResult = 0;
    bool done = false;
    bool failed = false;
};

// "BEGIN TRANSACTION" on construction, rolled back on destruction unless committed. The begin and end statements of
// every connection in the process run under one lock, so those of different managers and threads never interleave.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    [[nodiscard]] bool isActive() const noexcept { return active; }

    // "END TRANSACTION"; when that fails the transaction is rolled back, so later edits don't vanish with it.
    [[nodiscard]] bool commit();
    void rollback() noexcept;

private:
    Connection& connection;
    bool active = false;
};

} // namespace qx::sqlite
