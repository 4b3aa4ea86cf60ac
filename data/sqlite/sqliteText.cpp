/* SQL text for the SQLite driver: escaping names, preparing exactly one statement, and telling
 * how a program class is stored and which class a stored type name means.
 */
#include <sqlite3.h>

#include <cctype>
#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/sqlite/sqliteDriver.h"

namespace zda {

using zovra::com::Application;
using zovra::com::eSystem_FindClass;

// Wraps the text in the quote character and doubles any quote inside it; null counts as an empty
// text. Example: QuoteName("a`b") gives `a``b`.
static std::string Quoted(const char * text, char quote) {
  std::string quoted(1, quote);
  for (const char * c = text ? text : ""; *c; c++) {
    quoted += *c;
    if (*c == quote) quoted += quote;
  }
  quoted += quote;
  return quoted;
}

// Backticks are for identifiers, and QuoteText's single quotes for string literals.
std::string QuoteName(const char * name) { return Quoted(name, '`'); }
std::string QuoteText(const char * text) { return Quoted(text, '\''); }

std::string ColumnName(const char * name) {
  // A letter or underscore followed by letters, digits or underscores stays bare, so price stays
  // price while unit price becomes `unit price`.
  bool plain = name && (isalpha((unsigned char)name[0]) || name[0] == '_');
  for (const char * c = name; plain && *c; c++) plain = isalnum((unsigned char)*c) || *c == '_';
  return plain ? std::string(name) : QuoteName(name);
}

sqlite3_stmt * PrepareOne(sqlite3 * db, const std::string & sql) {
  sqlite3_stmt * statement = nullptr;
  const char * tail = nullptr;
  // The length counts the terminator, which SQLite accepts. tail is left pointing just past the
  // first statement.
  if (sqlite3_prepare_v2(db, sql.c_str(), (int)sql.size() + 1, &statement, &tail) != SQLITE_OK) return nullptr;
  while (tail && isspace((unsigned char)*tail)) tail++;
  // Anything but whitespace after the first statement rejects the whole text, so "SELECT 1; SELECT
  // 2;" gives null and nothing runs. Text holding no statement at all also gives null.
  if (statement && tail && *tail) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

bool RunOne(sqlite3 * db, const std::string & sql) {
  sqlite3_stmt * statement = PrepareOne(db, sql);
  if (!statement) return false;
  int result;
  // Result rows are discarded. Success means stepping reached SQLITE_DONE, so an error partway
  // through returns false.
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  sqlite3_finalize(statement);
  return result == SQLITE_DONE;
}

ColumnKind KindOfClass(Class * type) {
  if (!type) return ColumnKind::none;
  // CIString is tested before its data type because it is always stored as serialized text with
  // NOCASE.
  if (type->name && !strcmp(type->name, "CIString")) return ColumnKind::serialized;
  static const char * const integers[] = {"int",   "unsigned int",   "long",   "long int", "uint",           "uint32",
                                          "int64", "unsigned int64", "uint64", "short",    "unsigned short", "uint16",
                                          "char",  "unsigned char",  "byte"};
  const char * dataType = type->dataTypeString;
  // A class without a data type string is stored serialized.
  if (!dataType) return ColumnKind::serialized;
  for (const char * name : integers)
    if (!strcmp(dataType, name)) return ColumnKind::integer;
  if (!strcmp(dataType, "double") || !strcmp(dataType, "float")) return ColumnKind::real;
  if (!strcmp(dataType, "String") || !strcmp(dataType, "char *")) return ColumnKind::text;
  return ColumnKind::serialized;
}

/* The one class whose last name component is `name` among the application's modules. */
static Class * ClassByShortName(Application * app, const char * name) {
  Class * found = nullptr;
  auto search = [&](Module * module) {
    // A class met again is skipped through c != found. A second, distinct class with the same name
    // stops the search and makes the result null.
    for (Class * c = static_cast<Class *>(module->module.classes.first); c; c = c->next)
      if (c->name && !strcmp(c->name, name) && c != found) {
        if (found) return false;
        found = c;
      }
    return true;
  };
  // The application is searched first, then every module it lists; any ambiguity anywhere gives
  // null.
  if (!search(app)) return nullptr;
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next)
    if (!search(m)) return nullptr;
  return found;
}

Class * ClassFromTypeText(const char * text) {
  Module * module = LibraryModule();
  /* A name with template arguments would make the registry create that class: a file does not
     get to make classes. */
  if (!text || !text[0] || !module || strchr(text, '<')) return nullptr;
  // Lookup runs in order through the library module, then the application, then a unique short
  // name across all modules.
  if (Class * cls = eSystem_FindClass(module, text)) return cls;
  Application * app = module->module.application;
  if (!app) return nullptr;
  if (Class * cls = eSystem_FindClass(app, text)) return cls;
  return ClassByShortName(app, text);
}

}  // namespace zda
