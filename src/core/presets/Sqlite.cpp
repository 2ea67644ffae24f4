/*
 * Opens SQLite databases, runs statements and brackets edits in transactions, with failures passed
 * on as result codes or bools. A Connection owns the handle that a Statement compiles its SQL
 * against and that a Transaction sends its BEGIN, END and ROLLBACK through. A Statement is bound,
 * stepped with nextRow() or run(), read column by column while a row is ready, and reset before it
 * can run again. Transactions on different connections share one mutex, held for the boundary
 * statements alone and not for the edits between them.
 */
#include "core/presets/Sqlite.h"

#include <mutex>
#include <sqlite3.h>
#include <utility>

namespace qx::sqlite
{
namespace
{
// A function-local static is built on first use, in a thread-safe way, so it is ready even for a
// transaction begun during static initialisation.
std::mutex& transactionBoundaryLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

bool meansDamaged(int resultCode) noexcept
{
    // Extended codes keep the primary code in their low byte, so the mask folds them together:
    // SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff gives 11, SQLITE_CORRUPT.
    switch (resultCode & 0xff)
    {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR: // a statement of ours that doesn't fit the file: missing tables or columns
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

Connection::~Connection()
{
    close();
}

// The source is left with a null handle, so its destructor closes nothing and the handle keeps a
// single owner.
Connection::Connection(Connection&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other)
    {
        // The connection held so far has to be closed first, or its handle would be overwritten
        // and leak.
        close();
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

int Connection::open(const juce::File& file, OpenMode mode)
{
    close();

    // Full mutex mode makes SQLite serialise calls on this connection, so threads may share the
    // handle.
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode)
    {
    case OpenMode::readOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case OpenMode::readWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::readWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }

    const int result = sqlite3_open_v2(file.getFullPathName().toRawUTF8(), &handle, flags, nullptr);
    if (result != SQLITE_OK)
    {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        // Closing null does nothing.
        sqlite3_close_v2(handle);
        handle = nullptr;
    }
    else
        sqlite3_extended_result_codes(handle, 1);
    return result;
}

void Connection::close() noexcept
{
    // With statements still unfinalised, sqlite3_close_v2 defers the real close until the last of
    // them is finalised, so a Statement may outlive its Connection.
    if (handle != nullptr)
        sqlite3_close_v2(handle);
    handle = nullptr;
}

// The text may hold several statements separated by semicolons; they run in order and stop at the
// first error, with the earlier ones already executed.
int Connection::execute(const char* sql)
{
    if (handle == nullptr)
        return SQLITE_MISUSE;
    return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
}

void Connection::setBusyTimeout(int milliseconds)
{
    if (handle != nullptr)
        sqlite3_busy_timeout(handle, milliseconds);
}

// Returns 0 when not open, and also when the connection has not inserted a row yet.
juce::int64 Connection::lastInsertRowId() const noexcept
{
    return handle != nullptr ? sqlite3_last_insert_rowid(handle) : 0;
}

int Connection::lastErrorCode() const noexcept
{
    return handle != nullptr ? sqlite3_extended_errcode(handle) : SQLITE_MISUSE;
}

juce::String Connection::lastErrorMessage() const
{
    return handle != nullptr ? juce::String::fromUTF8(sqlite3_errmsg(handle)) : juce::String("not open");
}

// SQLite switches autocommit off at BEGIN and on again at COMMIT or ROLLBACK, also when it rolls
// back by itself after a serious error.
bool Connection::isInTransaction() const noexcept
{
    return handle != nullptr && sqlite3_get_autocommit(handle) == 0;
}

Statement::Statement(const Connection& connection, const char* sql)
{
    if (connection.get() == nullptr)
    {
        lastResult = SQLITE_MISUSE;
        return;
    }
    // The length of -1 reads up to the terminating zero. Only the first statement in the text is
    // compiled; anything after it is ignored.
    lastResult = sqlite3_prepare_v2(connection.get(), sql, -1, &statement, nullptr);
    if (lastResult != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(statement);
}

void Statement::noteBind(int result)
{
    // The first bind error is the one kept. It makes isValid() false, so a chain of bind calls
    // needs just one check at the end, and nextRow() won't step with a value missing.
    if (result != SQLITE_OK && bindResult == 0)
    {
        bindResult = result;
        lastResult = result;
    }
}

Statement& Statement::bind(int position, juce::int64 value)
{
    if (statement != nullptr)
        noteBind(sqlite3_bind_int64(statement, position, value));
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary string may be
// passed.
Statement& Statement::bind(int position, const juce::String& text)
{
    if (statement != nullptr)
        noteBind(
            sqlite3_bind_text(statement, position, text.toRawUTF8(), int(text.getNumBytesAsUTF8()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int position, const void* data, size_t sizeInBytes)
{
    if (statement == nullptr)
        return *this;
    // sqlite3_bind_blob with no bytes binds NULL, which a NOT NULL column refuses.
    if (sizeInBytes == 0)
        noteBind(sqlite3_bind_zeroblob(statement, position, 0));
    else
        noteBind(sqlite3_bind_blob64(statement, position, data, sqlite3_uint64(sizeInBytes), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int position, const juce::MemoryBlock& data)
{
    return bindBlob(position, data.getData(), data.getSize());
}

Statement& Statement::bindNull(int position)
{
    if (statement != nullptr)
        noteBind(sqlite3_bind_null(statement, position));
    return *this;
}

bool Statement::nextRow()
{
    // Stepping a finished statement again would make SQLite restart it and, for an insert, add the
    // row twice. The flags hold it still until reset().
    if (!isValid() || done || failed)
        return false;
    lastResult = sqlite3_step(statement);
    if (lastResult == SQLITE_ROW)
        return true;
    done = lastResult == SQLITE_DONE;
    failed = !done;
    return false;
}

// Discards any rows on the way. A second call without reset() in between executes nothing and
// returns the earlier outcome.
bool Statement::run()
{
    while (nextRow())
    {
    }
    return done;
}

int Statement::getColumnCount() const
{
    return sqlite3_column_count(statement);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

juce::int64 Statement::getInt64(int column) const
{
    return sqlite3_column_int64(statement, column);
}

int Statement::getInt(int column) const
{
    return sqlite3_column_int(statement, column);
}

juce::String Statement::getText(int column) const
{
    // The text has to be fetched before its size: the fetch may convert the value to UTF-8, and
    // the byte count then refers to that form. A NULL column yields an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    return text != nullptr ? juce::String::fromUTF8(text, bytes) : juce::String();
}

void Statement::getBlob(int column, juce::MemoryBlock& out) const
{
    const void* data = sqlite3_column_blob(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    // An empty blob comes back as a null pointer, which JUCE's copy must not be handed.
    if (data == nullptr || bytes <= 0)
        out.reset();
    else
        out.replaceAll(data, size_t(bytes));
}

// Makes the statement ready for another run. Bindings are cleared as well, so parameters not bound
// again are NULL; lastResult keeps its old value until the next step or failed bind.
void Statement::reset()
{
    if (statement != nullptr)
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    done = false;
    failed = false;
    bindResult = 0;
}

// SQLite does not nest BEGIN, so a second Transaction on the same connection stays inactive: its
// commit() returns false and its destructor leaves the outer one alone.
Transaction::Transaction(Connection& connectionToUse) : connection(connectionToUse)
{
    const std::lock_guard<std::mutex> guard(transactionBoundaryLock());
    active = connection.execute("BEGIN TRANSACTION") == SQLITE_OK;
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!active)
        return false;
    {
        // The inner scope releases the mutex before rollback() below locks it again; std::mutex is
        // not recursive, so holding it across that call would deadlock.
        const std::lock_guard<std::mutex> guard(transactionBoundaryLock());
        if (connection.execute("END TRANSACTION") == SQLITE_OK)
        {
            active = false;
            return true;
        }
    }
    rollback();
    return false;
}

void Transaction::rollback() noexcept
{
    if (!active)
        return;
    // Cleared first, so that the destructor or a repeated call finds nothing left to do.
    active = false;
    const std::lock_guard<std::mutex> guard(transactionBoundaryLock());
    // SQLite may already have rolled back by itself after an error, and a ROLLBACK without an open
    // transaction would only fail.
    if (connection.isInTransaction())
        (void)connection.execute("ROLLBACK TRANSACTION");
}

} // namespace qx::sqlite
