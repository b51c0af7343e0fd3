// The host model behind the link: the answers of a HostSession's table to the programs'
// requests, taken from a host model.
//
//   5, 6      set and get a system variable       30, 39     next and last entity
//   7, 79     show a text, an alert (printed)     28         entity data with extended data
//   8-13, 48, 52, 53   prompts (scripted answers) 36, 60, 31 entmod, entmake, erase/unerase
//   51        input options of the next prompt    32, 65     entity picks (not nested)
//   19, -20   command words and the command end   25-27, 24, 33  selection sets (99: the
//                                                 program's answer to a question in one)
//   54        coordinate transformation          49, 50, 228    tables
//   47        line intersection                   55         register an application
//   91        host texts (the selection-mode words)
//   23, 71, 72  reals to text, distances and angles from text (LUNITS, LUPREC, AUNITS)
//   62        unit conversion                     21         object snaps (APERTURE)
//   106-108   list, load and unload programs      109, 110   get and set a LISP symbol
//   104       a function call (LISP built-ins and the functions programs registered)
//   114, 121  name checks and upper case          42         a raw input event
//   -61, 17   the text screen, redraws (recorded) 87, 41     vectors drawn (recorded)
//   90        help (recorded)                     57, 200    file lookup and the file dialog
#pragma once

#include "standins/host/link/host_session.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/interactive_selection.h"
#include "standins/host/model/lisp.h"

namespace quillhost {

class ModelAnswers {
  public:
    // LISP symbols are those of `lisp`, which works on the same model.
    ModelAnswers(model::HostModel& model, model::LispEvaluator& lisp)
        : model_(model), lisp_(lisp) {}

    // Sets the session's answers to the requests above; the model must outlive the session.
    void install(HostSession& session);

  private:
    HostReply get_variable(const HostRequest& request);
    HostReply set_variable(const HostRequest& request);
    HostReply print(const HostRequest& request);
    HostReply prompt(const HostRequest& request);
    HostReply input_options(const HostRequest& request);
    HostReply pick(const HostRequest& request);
    HostReply read_input(const HostRequest& request);
    HostReply command_word(const HostRequest& request);
    HostReply command_end(const HostRequest& request);
    HostReply transform(const HostRequest& request);
    HostReply intersect(const HostRequest& request);
    HostReply host_message(const HostRequest& request);
    HostReply real_to_text(const HostRequest& request);
    HostReply text_to_real(const HostRequest& request);
    HostReply convert_unit(const HostRequest& request);
    HostReply snap(const HostRequest& request);
    HostReply list_applications(const HostRequest& request);
    HostReply load_application(const HostRequest& request);
    HostReply get_symbol(const HostRequest& request);
    HostReply put_symbol(const HostRequest& request);
    HostReply invoke(const HostRequest& request);
    HostReply check_name(const HostRequest& request);
    HostReply upper_case(const HostRequest& request);
    HostReply next_entity(const HostRequest& request);
    HostReply last_entity(const HostRequest& request);
    HostReply entity_data(const HostRequest& request);
    HostReply modify_entity(const HostRequest& request);
    HostReply make_entity(const HostRequest& request);
    HostReply erase_entity(const HostRequest& request);
    HostReply select(const HostRequest& request);
    HostReply select_by_user(const HostRequest& request);
    HostReply go_on_selecting(const HostRequest& request);
    HostReply release_set(const HostRequest& request);
    HostReply count_set(const HostRequest& request);
    HostReply set_entity(const HostRequest& request);
    HostReply add_to_set(const HostRequest& request);
    HostReply table_next(const HostRequest& request);
    HostReply table_find(const HostRequest& request);
    HostReply table_object(const HostRequest& request);
    HostReply register_application(const HostRequest& request);
    HostReply text_screen(const HostRequest& request);
    HostReply redraw(const HostRequest& request);
    HostReply draw_vectors(const HostRequest& request);
    HostReply draw_vector(const HostRequest& request);
    HostReply help(const HostRequest& request);
    HostReply locate_file(const HostRequest& request);
    HostReply file_dialog(const HostRequest& request);

    model::HostModel& model_;
    model::LispEvaluator& lisp_;
    std::optional<model::InteractiveSelection> selecting_;  // a selection under a modifier string
};

}  // namespace quillhost
