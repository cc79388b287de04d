// The page API is defined by the shell's start scripts, which run before any page script.
const { invoke } = window.__SHELL__.core;

let greetInputEl;
let greetMsgEl;

async function greet() {
  const reply = await invoke("greet", { name: greetInputEl.value });
  greetMsgEl.textContent = reply;
}

window.addEventListener("DOMContentLoaded", () => {
  greetInputEl = document.querySelector("#greet-input");
  greetMsgEl = document.querySelector("#greet-msg");
  document.querySelector("#greet-form").addEventListener("submit", (e) => {
    e.preventDefault();
    greet();
  });
});
