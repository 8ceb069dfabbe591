#include "pravela/shell/rules/page/context_menu_labels.hpp"

namespace pravela::shell {

std::optional<std::string_view> menu_action_label(MenuAction action) {
  switch (action) {
    case MenuAction::Back:
      return "Voltar";
    case MenuAction::Forward:
      return "Avançar";
    case MenuAction::Stop:
      return "Parar";
    case MenuAction::Reload:
      return "Recarregar";
    case MenuAction::CopyLinkAddress:
      return "Copiar endereço do link";
    case MenuAction::CopyImage:
      return "Copiar imagem";
    case MenuAction::CopyImageAddress:
      return "Copiar endereço da imagem";
    case MenuAction::CopyVideoAddress:
      return "Copiar endereço do vídeo";
    case MenuAction::CopyAudioAddress:
      return "Copiar endereço do áudio";
    case MenuAction::Play:
      return "Reproduzir";
    case MenuAction::Pause:
      return "Pausar";
    case MenuAction::Mute:
      return "Sem som";
    case MenuAction::ShowControls:
      return "Mostrar controles";
    case MenuAction::Loop:
      return "Repetir";
    case MenuAction::VideoFullScreen:
      return "Tela cheia";
    case MenuAction::Cut:
      return "Recortar";
    case MenuAction::Copy:
      return "Copiar";
    case MenuAction::Paste:
      return "Colar";
    case MenuAction::PasteAsPlainText:
      return "Colar como texto simples";
    case MenuAction::Delete:
      return "Excluir";
    case MenuAction::SelectAll:
      return "Selecionar tudo";
    case MenuAction::InsertEmoji:
      return "Inserir emoji";
    case MenuAction::InputMethods:
      return "Métodos de entrada";
    case MenuAction::UnicodeControl:
      return "Inserir caractere de controle Unicode";
    case MenuAction::NoGuessesFound:
      return "Nenhuma sugestão";
    case MenuAction::IgnoreSpelling:
      return "Ignorar ortografia";
    case MenuAction::LearnSpelling:
      return "Adicionar ao dicionário";
    case MenuAction::IgnoreGrammar:
      return "Ignorar gramática";
    case MenuAction::Fonts:
      return "Fonte";
    case MenuAction::Bold:
      return "Negrito";
    case MenuAction::Italic:
      return "Itálico";
    case MenuAction::Underline:
      return "Sublinhado";
    case MenuAction::Outline:
      return "Contorno";
    case MenuAction::InspectElement:
      return "Inspecionar elemento";
    case MenuAction::SpellingGuess:
      break;
  }
  return std::nullopt;
}

}  // namespace pravela::shell
