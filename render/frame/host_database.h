// The drawing database through the host's object model: the working database and its reactors,
// objects opened by id, their extended data, dictionaries, symbol tables and entity extents.
// Each routine calls the numbered slot of the object's implementation
// (render/frame/host_objects.h) with the arguments and result unchanged; statuses are those of
// db_status.
#pragma once

#include "render/frame/host_objects.h"
#include "render/frame/rnd.h"

HostObject* db_working();  // entry 152; null without a drawing
int db_open_block_table(HostObject** table, int mode);
int db_open_layer_table(HostObject** table, int mode);
int db_open_named_objects(HostObject** dictionary, int mode);
// The working database's reactors (slots 61 and 62). The reactor's event slots
// (reactor_slot) run their work as host callbacks (rnd_host_callback).
int db_add_reactor(HostObject* reactor);
int db_remove_reactor(HostObject* reactor);

// Entry 158: the object of `id` opened in `mode` (kOpenForRead, kOpenForWrite).
int dbobj_open(HostObject** object, const HostName* id, int mode);
// dbobj_open, then the object must be of class `which` (or derive from it): otherwise it is
// closed again (a failed close is fatal) and the status is db_status::kWrongClass.
int dbobj_open_as(HostObject** object, const HostName* id, int mode, HostClass which);
int dbobj_close(HostObject* object);
const HostName* dbobj_id(const HostObject* object);  // the object's fourth word
QelItem* dbobj_xdata(const HostObject* object, const char* application);
int dbobj_set_xdata(HostObject* object, const QelItem* data);
HostObject* dbobj_new_table_object();  // entry 196: open for writing, not yet stored
HostObject* hostclass_create(HostClass which);  // a new object of the class, or null

int dict_lookup(HostObject* dictionary, const char* name, HostName* id);
int dict_open_entry(HostObject* dictionary, const char* name, int mode, HostObject** entry);
int dict_has(HostObject* dictionary, const char* name);
int dict_remove(HostObject* dictionary, const char* name);
int dict_store(HostObject* dictionary, const char* name, HostObject* object, HostName* id);

int symtab_open_record(HostObject* table, const char* name, int mode, HostObject** record);
// A new iterator over a table's records or a block table record's entities (iter_delete it).
int symtab_new_iterator(const HostObject* table_or_record, HostObject** iterator);
// The iterator's walk, forwards from the start, skipping erased objects.
void iter_delete(HostObject* iterator);
void iter_start(HostObject* iterator);
void iter_step(HostObject* iterator);
int iter_done(const HostObject* iterator);
int iter_id(const HostObject* iterator, HostName* id);  // the current object's id: a status

int ent_get_extents(const HostObject* entity, double* minimum, double* maximum);
int ent_get_name(const HostObject* entity, HostName* name);
int ent_get_handle(const HostObject* entity, char* text, std::size_t size);
int blkref_block_id(const HostObject* reference, HostName* id);
